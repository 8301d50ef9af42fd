// The long link to the own KNS server: set-up and registration, the reader with its
// keep-alive and reconnection, sending whole packets on it, and closing it.
#include "room/room_link.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_control.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "karvonet/account_records.h"
#include "main/main_net_work.h"
#include "main/request_param.h"
#include "room/room_net_work.h"
#include "room/room_notices.h"
#include "room/room_request.h"

namespace {

// Opens the long link, registers on it, reads pushed packets and tears it down. OpenKnsLongLink
// copies the owner's identity, reuses or connects a LinkSession, starts its reader and registers.
// Each reader round passes one packet to DispatchRoomCmd; an idle time-out sends a keep-alive
// instead, and if that fails the same session is reconnected. Senders and reader share the
// session's sendLock, while m_linkLock guards which session is current. A set-up compares
// m_stopEpoch with the value it began with, to notice a stop that overtook it.
constexpr int kConnectTries = 3;
// Through SendWithRetries this also bounds the tries for registration and request packets.
constexpr int kKeepAliveTries = 3;
constexpr int kRoomLinkSendTimeOutSeconds = 5;

// BaseSock takes whole seconds; the idle time-out is kept in ms so tests can shorten it.
void SetRecvTimeOutMs(BaseSock& sock, int ms) {
    // 1500 ms becomes 1 s and 500000 µs; tv_usec has to stay below one million.
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    if (const HeldDescriptor held = sock.Hold()) ::setsockopt(held->Handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool SameAddress(const SockAddr& a, const SockAddr& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

// ---------------------------------------------------------------- LinkSession

bool LinkSession::MarkClosed() {
    // exchange returns the old value, so of several callers at once exactly one gets true.
    // LinkLost relies on this to report a loss once.
    const bool first = !closed.exchange(true);
    // The event is manual-reset and stays set, so each later Pause on this link returns false at
    // once.
    closedEvent.Set();
    return first;
}

bool LinkSession::EnterRound() {
    std::lock_guard<std::mutex> guard(m_roundLock);
    // MarkClosed does not take m_roundLock, so a round may enter just before the close. It is then
    // counted, and Busy shows it to ShutLink.
    if (closed) return false;
    ++m_rounds;
    return true;
}

void LinkSession::LeaveRound() {
    std::lock_guard<std::mutex> guard(m_roundLock);
    --m_rounds;
    m_roundEnded.notify_all();
}

bool LinkSession::Busy() {
    std::lock_guard<std::mutex> guard(m_roundLock);
    return m_rounds > 0;
}

void LinkSession::WaitIdle() {
    std::unique_lock<std::mutex> guard(m_roundLock);
    m_roundEnded.wait(guard, [this] { return m_rounds == 0; });
}

// The event's wait is true when the link was closed, hence the negation.
bool LinkSession::Pause(int ms) { return !closedEvent.Wait(ms); }

// ---------------------------------------------------------------- set-up

void RoomNetWork::TakeOwnerIdentity(const SockAddr& kns) {
    // The own node is the listed node whose address the link goes to.
    std::vector<KnsNodeEntry> nodes;
    // Stays 0 when no listed node has the link's address; if several match, the last one counts.
    int ownNode = 0;
    for (const KnsNodeRecord& record : m_owner->GetKnsNodes()) {
        KnsNodeEntry entry{record.NODEID, record.WANIP, static_cast<uint16_t>(record.LISTENERPORT)};
        SockAddr address;
        ResolveSockAddr(entry.ip, &address, entry.port);
        if (SameAddress(address, kns)) ownNode = entry.nodeId;
        nodes.push_back(std::move(entry));
    }
    // Gathered into locals first, so that no call to the owner runs while m_identityLock is held
    // and the fields change together.
    std::string sessionId = m_owner->SessionIDText();
    std::wstring userId = m_owner->UserIDText();
    std::wstring loginUserId = m_owner->GetLoginUserID();
    std::wstring nickName = m_owner->GetNickName();
    {
        std::lock_guard<std::mutex> guard(m_identityLock);
        m_KNSSrvAddr = kns;
        m_sessionId = std::move(sessionId);
        m_userId = std::move(userId);
        m_loginUserId = std::move(loginUserId);
        m_nickName = std::move(nickName);
        m_knsNodeList = std::move(nodes);
    }
    m_devType = m_owner->GetDevTypeNo();
    m_knsNodeId = ownNode;
}

std::shared_ptr<LinkSession> RoomNetWork::CurrentLink() const {
    std::lock_guard<std::mutex> guard(m_linkLock);
    return m_link;
}

std::shared_ptr<LinkSession> RoomNetWork::ConnectNewLink(uint64_t epoch, RequestControl* control) {
    auto link = std::make_shared<LinkSession>(*this);
    const int idleMs = Timings().linkIdleMs;
    // Two rounds of three tries give at most six connects. The second round is reached only when
    // all three tries of the first failed.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            // None of the tries reached the server: the fastest one of the list instead.
            if (control) m_owner->SortKnsSrvList(*control);
            else m_owner->SortKnsSrvList();
            std::optional<SockAddr> sorted = m_owner->GetServerAddress(ServerKind::KNS);
            if (!sorted) break;
            SetKnsServerAddress(*sorted);
        }
        std::optional<SockAddr> address = KnsServerAddress();
        if (!address) break;
        for (int attempt = 0; attempt < kConnectTries; ++attempt) {
            // Tested before each try, so a stop or cancel ends the set-up between connects instead
            // of after the last one.
            if (m_stopEpoch != epoch || (control && control->Cancelled())) return nullptr;
            bool connected;
            {
                std::optional<RequestControl::ActiveSocket> active;
                // Ties the socket to the control for this try only, so a cancel can reach a
                // Connect that is still blocking.
                if (control) active.emplace(*control, link->socket);
                // Unlike a failed connect, a socket that cannot be created ends the set-up without
                // using the remaining tries.
                if (!link->socket.CreateStream()) return nullptr;
                link->socket.SetSendTimeOut(kRoomLinkSendTimeOutSeconds);
                connected = link->socket.Connect(&*address);
            }
            // A cancel that came meanwhile has shut the socket down: no link to keep.
            if (control && control->Cancelled()) return nullptr;
            if (connected) {
                SetRecvTimeOutMs(link->socket, idleMs);
                return link;
            }
        }
    }
    return nullptr;
}

void RoomNetWork::EnsureReader(const std::shared_ptr<LinkSession>& link) {
    WindowsThread* reader;
    {
        std::lock_guard<std::mutex> guard(m_linkLock);
        // ShutLink sets closed before it looks up the reader under this same lock. So either it
        // finds the reader made here, or this test sees the close and makes none.
        if (link->closed) return;
        if (!link->reader) {
            link->reader = WindowsThread::Create(Timings().threadStopWaitMs);
            link->reader->Init(&RoomNetWork::CreateKnsLongLinkFun, link.get(), 0);
            // The hook is held by the reader, which the link owns. Capturing the shared_ptr
            // instead would form a cycle and the link would never be freed.
            LinkSession* raw = link.get();
            link->reader->SetCancelHook([raw] { raw->socket.Interrupt(); });
        }
        reader = link->reader.get();
    }
    reader->Start();   // does nothing while it runs
}

int RoomNetWork::CreateKnsLongLink() { return OpenKnsLongLink(nullptr); }

int RoomNetWork::OpenKnsLongLink(RequestControl* control) {
    // Taken before anything else, so that a stop at any later point of the set-up makes this value
    // outdated.
    const uint64_t epoch = m_stopEpoch;
    if (!m_owner) return -1;
    std::optional<SockAddr> kns = m_owner->GetServerAddress(ServerKind::KNS);
    if (!kns) {
        NetLog().Write(1, "m_KNSSrvAddr=NULL");
        return -1;
    }
    TakeOwnerIdentity(*kns);
    const int devType = m_devType;

    std::shared_ptr<LinkSession> link;
    std::shared_ptr<LinkSession> replaced;
    bool readerStarted = false;
    {
        // Held through the whole connect: a second set-up waits here and then finds the first
        // one's link, rather than opening another.
        std::lock_guard<std::mutex> setup(m_linkSetupLock);
        link = CurrentLink();
        bool connected = false;
        if (link) {
            // ReconnectLink replaces the socket under sendLock, so this test cannot see it half
            // replaced.
            std::lock_guard<std::mutex> guard(link->sendLock);
            connected = !link->closed && link->socket.IsConnected();
        }
        if (!connected) {
            std::shared_ptr<LinkSession> fresh = ConnectNewLink(epoch, control);
            if (fresh) {
                std::lock_guard<std::mutex> guard(m_linkLock);
                // Connecting may have taken long, so the epoch is compared again under m_linkLock,
                // directly before the link becomes the current one.
                if (m_stopEpoch == epoch) {
                    replaced = std::move(m_link);
                    m_link = fresh;
                } else {
                    fresh->MarkClosed();   // a StopAllWork came meanwhile: it keeps nothing open
                    fresh.reset();
                }
            }
            link = fresh;
        }
        // Type 6 gets a reader only while a login is requested. Otherwise the link stays open
        // without one and no ready report is made, but the registration below is still sent.
        if (link && (devType != 6 || m_loginRequest == LOGIN_REQUEST_LOGIN)) {
            EnsureReader(link);
            readerStarted = true;
        }
    }
    // Done after m_linkSetupLock is released, because stopping the old reader can wait for its
    // round and would hold up other set-ups.
    if (replaced) ShutLink(replaced);

    if (!link) {
        if (devType == 5) {
            ReportIfCurrent(epoch, nullptr, 0, 2576, kResultNetworkFailed);
        } else if (devType == 6) {
            // Type 6 without a standing login request gets no failure report, only the -1.
            if (m_loginRequest == LOGIN_REQUEST_LOGIN) ReportIfCurrent(epoch, nullptr, 0, 6309, kResultNetworkFailed);
        } else {
            ReportIfCurrent(epoch, nullptr, 0, kCmdRegistToKns, kResultNetworkFailed);
        }
        return -1;
    }
    if (readerStarted) {
        if (devType == 5 || devType == 6) {
            LoginSessionInfo info;
            info.sessionId = SessionId();
            info.userId = LoginUserId();
            ReportIfCurrent(epoch, &info, 0, devType == 5 ? 2576 : 6309, 0);
        } else {
            ReportIfCurrent(epoch, nullptr, 0, EVENT_KNS_LINK_READY, 0);
        }
    }
    RegisterAt(epoch);
    // 0 says that the link is up, not that the server accepted the registration. The answer comes
    // later through the reader and is handled by RecvRegistToKns.
    return 0;
}

int RoomNetWork::CreateKnsLongLinkAsync(int actType, int stateType) {
    // Both values are stored before the thread starts, as the registration answer uses them for
    // its state notice.
    m_actType = actType;
    m_stateType = stateType;
    return StartRoomThread([this](RequestControl& control) { OpenKnsLongLink(&control); });
}

void RoomNetWork::ReportIfCurrent(uint64_t epoch, void* data, int size, int event, int result) {
    if (m_stopEpoch == epoch) Report(data, size, event, result);
}

// ---------------------------------------------------------------- closing

void RoomNetWork::ShutLink(const std::shared_ptr<LinkSession>& link) {
    // Marking comes before the interrupt: the woken reader then finds closed set in
    // OnLinkReadFailure and stops, where it would otherwise reconnect or report a loss.
    link->MarkClosed();
    link->socket.Interrupt();   // a reader or sender blocked on it returns at once
    WindowsThread* reader;
    {
        std::lock_guard<std::mutex> guard(m_linkLock);
        // Only the pointer is read under the lock. Stop runs outside it, since a handler still in
        // its round may need m_linkLock to send. The caller's shared_ptr keeps the reader alive
        // meanwhile.
        reader = link->reader.get();
    }
    if (reader) reader->Stop();
    {
        std::lock_guard<std::mutex> guard(link->sendLock);
        link->socket.Close();
    }
    std::lock_guard<std::mutex> guard(m_linkLock);
    // A link retired by an earlier close is released here once its round has ended.
    std::erase_if(m_retiredLinks, [](const std::shared_ptr<LinkSession>& old) { return !old->Busy(); });
    // A reader still inside a round (a callback that has not returned) keeps its link.
    if (link->Busy()) m_retiredLinks.push_back(link);
}

int RoomNetWork::CloseKnsLongLink() {
    std::shared_ptr<LinkSession> link;
    {
        std::lock_guard<std::mutex> guard(m_linkLock);
        // Moved out under the lock, so a second close finds no link and has nothing to shut.
        link = std::move(m_link);
    }
    if (link) ShutLink(link);
    std::lock_guard<std::mutex> guard(m_identityLock);
    p_KNSSrvAddr.reset();
    return 0;
}

// ---------------------------------------------------------------- sending

int RoomNetWork::SendOnLink(const std::string& packet) {
    // This copy keeps the session alive even if another thread replaces or closes the link during
    // the send.
    std::shared_ptr<LinkSession> link = CurrentLink();
    if (!link) return -1;
    // One packet at a time, whole: the reader's keep-alive and every sender share the socket.
    std::lock_guard<std::mutex> guard(link->sendLock);
    // Tested under the lock because the link may have been closed while this sender waited for its
    // turn.
    if (link->closed) return -1;
    return link->socket.Send(packet.data(), static_cast<int>(packet.size()));
}

namespace {

// Up to three tries; a packet written in part is not sent again, as the stream would
// then hold a torn packet followed by a whole one.
template <typename SendFn>
bool SendWithRetries(const std::string& packet, SendFn send) {
    for (int attempt = 0; attempt < kKeepAliveTries; ++attempt) {
        const int sent = send(packet);
        if (sent == static_cast<int>(packet.size())) return true;
        // If 40 of 100 bytes went out, the call fails here; only a result of 0 or below leads to
        // another try.
        if (sent > 0) return false;
    }
    return false;
}

}  // namespace

int RoomNetWork::KnsReg(const std::string& packet, int command, uint64_t epoch) {
    if (!Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return -1;
    }
    if (!KnsServerAddress()) {
        NetLog().Write(1, "m_KNSSrvAddr=NULL");
        ReportIfCurrent(epoch, nullptr, 0, command, kResultNetworkFailed);
        return -1;
    }
    if (!SendWithRetries(packet, [this](const std::string& p) { return SendOnLink(p); })) {
        LogRoomNetworkError(command);
        ReportIfCurrent(epoch, nullptr, 0, command, kResultNetworkFailed);
        return -1;
    }
    // The packet went out whole; the server's answer arrives separately, through the reader.
    return 0;
}

int RoomNetWork::KnsSocketWorkFun(RoomRequestParam& request, RequestControl& control) {
    if (!Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return -1;
    }
    if (!KnsServerAddress()) {
        NetLog().Write(1, "m_KNSSrvAddr=NULL");
        ReportFromWorker(control, request.command);
        return -1;
    }
    if (!SendWithRetries(request.Sendbuf, [this](const std::string& p) { return SendOnLink(p); })) {
        // A cancelled request ends without an error entry or a report, since the failed send may
        // just be the result of the cancel.
        if (control.Cancelled()) return -1;
        LogRoomNetworkError(request.command);
        ReportFromWorker(control, request.command);
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- reading

void RoomNetWork::CreateKnsLongLinkFun(void* userData) {
    LinkSession& link = *static_cast<LinkSession*>(userData);
    if (!link.EnterRound()) {
        link.reader->Stop();   // closed: this reader ends after the round
        return;
    }
    link.client.ReadLongLinkOnce(link);
    // Has to follow each entered round: a round left counted would make WaitIdle block and keep
    // the link among the retired ones.
    link.LeaveRound();
}

void RoomNetWork::ReadLongLinkOnce(LinkSession& link) {
    if (m_devType == 6 && m_loginState == LOGIN_STATE_NOTLINE) {
        // The result is ignored, so this close is not reported as a loss, and a later LinkLost on
        // the same link stays silent too.
        link.MarkClosed();
        {
            std::lock_guard<std::mutex> guard(link.sendLock);
            link.socket.Close();
        }
        link.reader->Stop();
        NetLog().Write(4, "LOGIN_STATE_NOTLINE KNS_LINK RECV");
        return;
    }
    // The first byte alone, so that a time-out is told from a packet cut short: only a
    // link that was idle for the whole time-out gets a keep-alive.
    char header[kCmdHeaderSize];
    // An orderly close by the server returns 0 without setting errno. A stale EAGAIN from an
    // earlier call would then pass for an idle time-out.
    errno = 0;
    if (link.socket.Recv(header, 1) != 1) return OnLinkReadFailure(link, errno, true);
    errno = 0;
    // A time-out here counts as a loss, not as idleness: part of the header is already consumed,
    // so a new round would start in the middle of it.
    if (link.socket.Recv(header + 1, kCmdHeaderSize - 1) != static_cast<int>(kCmdHeaderSize - 1))
        return OnLinkReadFailure(link, errno, false);
    const CMD_HEADER_T packet = ReadCmdHeader(header);
    if (packet.bodyLength == 0) {
        DispatchRoomCmd(0, *this, packet.command, nullptr, packet.result, &link);
        return;
    }
    // A body of exactly 4194304 bytes is still read; one byte more drops the link before any of
    // the body is read.
    if (packet.bodyLength > kRoomPushBodyCap) {
        NetLog().Write(3, "KNS_LINK body of %u bytes refused, CMD = %d", packet.bodyLength, packet.command);
        return LinkLost(link);   // the rest of the stream cannot be found again
    }
    std::string body;   // zero-terminated after its bytes, as the notices read it
    errno = 0;
    if (!RecvBody(link.socket, packet.bodyLength, body, kRoomPushBodyCap)) return OnLinkReadFailure(link, errno, false);
    // The header's result reaches the handlers only with an empty body; a packet with a body is
    // passed on with 0.
    DispatchRoomCmd(static_cast<int>(body.size()), *this, packet.command, body.data(), 0, &link);
}

void RoomNetWork::OnLinkReadFailure(LinkSession& link, int error, bool idle) {
    // Reading failed because the link was closed, so the reader just ends, with no report and no
    // reconnection.
    if (link.closed) {
        link.reader->Stop();
        return;
    }
    if (idle && (error == EAGAIN || error == EWOULDBLOCK)) {
        const std::string keepAlive = BuildPacket(kCmdRoomKeepAlive);
        // Sends on this very link. SendOnLink would take the current one, which may already be a
        // replacement.
        auto sendHere = [&link](const std::string& p) {
            std::lock_guard<std::mutex> guard(link.sendLock);
            return link.closed ? -1 : link.socket.Send(p.data(), static_cast<int>(p.size()));
        };
        if (SendWithRetries(keepAlive, sendHere)) {
            NetLog().Write(4, "KNS_LINK SEND 1018");
            // The link stays as it is, and the next round waits for a first byte again.
            return;
        }
        if (ReconnectLink(link)) return;
    }
    LinkLost(link);
}

bool RoomNetWork::ReconnectLink(LinkSession& link) {
    {
        // The session, its reader and m_link stay the same; only the socket inside is renewed, so
        // holders of the link need not be told.
        std::lock_guard<std::mutex> guard(link.sendLock);
        link.socket.Close();
    }
    const std::optional<SockAddr> address = KnsServerAddress();
    const RoomTimings timings = Timings();
    for (int attempt = 0; attempt < kConnectTries && address; ++attempt) {
        if (link.closed) return false;
        bool connected;
        {
            // Held until the new socket is connected and has its time-outs, so other senders wait
            // instead of writing to an unfinished one.
            std::lock_guard<std::mutex> guard(link.sendLock);
            connected = link.socket.CreateStream();
            if (connected) {
                link.socket.SetSendTimeOut(kRoomLinkSendTimeOutSeconds);
                connected = link.socket.Connect(&*address);
            }
            if (connected) SetRecvTimeOutMs(link.socket, timings.linkIdleMs);
        }
        if (connected) {
            // Runs after the block has released sendLock: SendOnLink locks it again, and a
            // std::mutex must not be locked twice by one thread.
            RegisterAt(m_stopEpoch);
            NetLog().Write(4, "REGISTER KNS_LINK RECV");
            return true;
        }
        NetLog().Write(4, "CONNECT KNS_LINK RECV fail");
        // A close during the pause ends the reconnection at once instead of after the full wait.
        if (!link.Pause(timings.reconnectPauseMs)) return false;
    }
    return false;
}

void RoomNetWork::LinkLost(LinkSession& link) {
    // Once per link, and never for a link closed on purpose.
    if (link.MarkClosed()) Report(nullptr, 0, EVENT_KNS_LINK_LOST, kResultNetworkFailed);
    {
        std::lock_guard<std::mutex> guard(link.sendLock);
        link.socket.Close();
    }
    NetLog().Write(4, "over pRoomthis->m_knssocket->Close()");
    // This is called from within the reader's own round, so the round still runs to its end and
    // LeaveRound is reached.
    link.reader->Stop();
    NetLog().Write(4, "over pRoomthis->m_knssocketthread->Stop();");
}

// ---------------------------------------------------------------- the address slot

int RoomNetWork::GetKnsAddr(std::string* ip, uint16_t* port) {
    const std::optional<SockAddr> address = KnsServerAddress();
    // Either pointer may be null. Without an address the outputs are an empty text and port 0, and
    // the return value is still 0, so callers have to look at the outputs.
    if (ip) *ip = address ? SockAddrIPText(*address) : std::string();
    if (port) *port = address ? ntohs(address->sin_port) : 0;
    return 0;
}
