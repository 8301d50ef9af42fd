// Construction and release of the room client, its settings and identity copies, its
// request threads, and StopAllWork.
#include "room/room_net_work.h"

#include "core/network_log.h"
#include "core/sock_addr.h"
#include "main/main_net_work.h"
#include "main/request_param.h"
#include "room/room_link.h"

RoomNetWork::RoomNetWork(P2PSessionSettings p2pSettings) {
    InitWinsock();
    NetLog().Write(1, "RoomNetWork:V0.1.1.3");
    m_p2p = std::make_unique<P2PSession>(*this, std::move(p2pSettings));
    m_loginState = LOGIN_STATE_NOTLINE;
    m_stateThread.Start([this] { StateThread(); });
}

RoomNetWork::~RoomNetWork() {
    m_destroying = true;
    ++m_stopEpoch;
    CancelLoginExchanges();
    // The P2P session's threads stop first (its sends through this object are refused
    // from now on); the session itself goes only after the link's readers, which call it.
    CancelP2PSends();
    m_p2p->StopAllWork();
    m_stopEvent.Set();
    m_wakeEvent.Set();
    if (!m_stateThread.IsCurrentThread()) {
        // The state thread may be inside the login's exchanges, which use this object:
        // they were cancelled above and end at once, and the thread is waited for.
        if (!m_doneEvent.Wait(Timings().threadStopWaitMs)) NetLog().Write(2, "RoomNetWork: waiting for the login");
        m_stateThread.Join();
    } else {
        m_stateThread.Detach();
    }

    CloseKnsLongLink();
    // Cancelled threads make no callback and end soon; what they use goes only after them.
    m_requestThreads.CancelAndJoin();
    CloseKnsLongLink();   // a link a cancelled thread made meanwhile
    std::vector<std::shared_ptr<LinkSession>> retired;
    {
        std::lock_guard<std::mutex> guard(m_linkLock);
        retired.swap(m_retiredLinks);
    }
    for (auto& link : retired) link->WaitIdle();

    // No reader calls into the session any more; its threads still call into this
    // object, which stays whole until they are joined here.
    m_p2p.reset();
}

void RoomNetWork::SetOwner(void* owner) { m_owner = static_cast<MainNetWork*>(owner); }

// ---------------------------------------------------------------- small slots

void RoomNetWork::SetCallBackFunc(NetCallback callback) { F_RequestReciveBack = callback; }

void RoomNetWork::SetDevType(int devType) { m_devType = devType; }

void RoomNetWork::Report(void* data, int size, int event, int result) {
    // A P2P notice of a link closed since it came reports nothing more, as room notices do.
    if (t_p2pNoticeLink && t_p2pNoticeLink->closed) return;
    if (NetCallback callback = F_RequestReciveBack.load()) callback(data, size, event, result);
}

int RoomNetWork::StopAllWork() {
    ++m_stopEpoch;
    CancelLoginExchanges();
    // The UDP link flag, both channels and the session's threads first. Its sends through
    // this object are cancelled before (a blocked one wakes) and after (one begun meanwhile).
    CancelP2PSends();
    m_p2p->StopAllWork();
    CancelP2PSends();
    // Cancel all first, so the waits overlap instead of adding up to a second each; a
    // thread still running after the wait ends by itself and calls nobody.
    m_requestThreads.CancelAndWait(Timings().threadStopWaitMs);
    CloseKnsLongLink();
    if (m_owner) {
        m_owner->SetClosing(true);
        m_owner->ResetSession();
    }
    return 0;
}

// ---------------------------------------------------------------- settings and identity

void RoomNetWork::SetTimings(const RoomTimings& timings) {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_timings = timings;
}

RoomTimings RoomNetWork::Timings() const {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    return m_timings;
}

std::string RoomNetWork::P2PSessionText() const {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    return m_p2pSessionText;
}

void RoomNetWork::SetP2PSessionText(const std::string& text) {
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_p2pSessionText = text;
}

#define KARVO_ROOM_GETTER(Type, Name, Member)                \
    Type RoomNetWork::Name() const {                         \
        std::lock_guard<std::mutex> guard(m_identityLock);   \
        return Member;                                       \
    }
#define KARVO_ROOM_SETTER(Type, Name, Member)                \
    void RoomNetWork::Name(const Type& value) {              \
        std::lock_guard<std::mutex> guard(m_identityLock);   \
        Member = value;                                      \
    }

KARVO_ROOM_GETTER(std::string, SessionId, m_sessionId)
KARVO_ROOM_GETTER(std::wstring, UserId, m_userId)
KARVO_ROOM_GETTER(std::wstring, LoginUserId, m_loginUserId)
KARVO_ROOM_GETTER(std::wstring, NickName, m_nickName)
KARVO_ROOM_GETTER(std::wstring, RoomId, m_roomId)
KARVO_ROOM_GETTER(std::vector<KnsNodeEntry>, KnsNodeList, m_knsNodeList)
KARVO_ROOM_GETTER(std::optional<SockAddr>, KnsServerAddress, m_KNSSrvAddr)
KARVO_ROOM_GETTER(std::optional<SockAddr>, FriendKnsAddress, p_KNSSrvAddr)
KARVO_ROOM_GETTER(std::optional<SockAddr>, ShortRequestAddress, f_KNSSrvAddr)
KARVO_ROOM_SETTER(std::string, SetSessionId, m_sessionId)
KARVO_ROOM_SETTER(std::wstring, SetUserId, m_userId)
KARVO_ROOM_SETTER(std::wstring, SetRoomId, m_roomId)

#undef KARVO_ROOM_GETTER
#undef KARVO_ROOM_SETTER

void RoomNetWork::SetKnsServerAddress(const SockAddr& address) {
    std::lock_guard<std::mutex> guard(m_identityLock);
    m_KNSSrvAddr = address;
}

// ---------------------------------------------------------------- request threads

int RoomNetWork::StartRoomThread(std::function<void(RequestControl&)> body) {
    if (m_destroying) return -1;
    return m_requestThreads.Start(std::move(body));
}
