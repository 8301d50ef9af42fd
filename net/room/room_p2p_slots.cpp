// The peer-to-peer side of the room client: the P2P slots handed on to its P2P session,
// the session's notices from the long link, and what the session asks of the room.
#include <memory>

#include "core/network_log.h"
#include "main/request_param.h"
#include "room/room_link.h"
#include "room/room_net_work.h"
#include "room/room_request.h"

// Joins the room client to its P2P session in both directions. Calls from the programs pass
// straight to m_p2p, and notices from the long link go to its DispatchNotice while t_p2pNoticeLink
// holds the link they came on. The session's own packets go out through RunP2PSend, which runs a
// room worker on the calling thread. Each such send is listed in m_p2pSends under m_p2pSendLock
// from start to end, so CancelP2PSends can reach it, and once m_destroying is set no further send
// begins.
thread_local LinkSession* RoomNetWork::t_p2pNoticeLink = nullptr;

namespace {

// The frame send function the programs are handed: the client is the room object the
// function came from.
void P2PSendFrame(const void* data, int length, int kind, int /*unused*/, int type, CRoomInterface* client) {
    // The cast gives null for a null client and for a CRoomInterface that is no RoomNetWork; the
    // frame is then dropped without a log line or an error, since the function returns nothing.
    if (auto* room = dynamic_cast<RoomNetWork*>(client)) room->P2PSendFrame(data, length, kind, type);
}

}  // namespace

// ---------------------------------------------------------------- slots

P2PSendFunc RoomNetWork::GetP2PSendFunc() { return &::P2PSendFrame; }

void RoomNetWork::P2PSendFrame(const void* data, int length, int kind, int type) {
    m_p2p->P2PSendFrame(data, length, kind, type);
}

int RoomNetWork::SetP2PRecvCallBack(P2PRecvCallBack callback, int type, int userData) {
    return m_p2p->SetP2PRecvCallBack(callback, type, userData);
}

int RoomNetWork::P2PHeartBeat(std::string knsIp, uint16_t* knsPort, std::wstring session) {
    return m_p2p->P2PHeartBeat(knsIp, knsPort, session);
}

int RoomNetWork::RepeatP2PHeartBeat() { return m_p2p->RepeatP2PHeartBeat(); }

int RoomNetWork::P2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName, int friendNodeId,
                            int optType) {
    return m_p2p->P2PRequest(myNickName, friendId, fNickName, friendNodeId, optType);
}

int RoomNetWork::EchoP2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName,
                                int friendNodeId, int optType, int isSuccess) {
    return m_p2p->EchoP2PRequest(myNickName, friendId, fNickName, friendNodeId, optType, isSuccess);
}

int RoomNetWork::CancelP2PRequest(std::wstring myNickName, std::wstring friendId, std::wstring fNickName,
                                  int friendNodeId, int optType) {
    return m_p2p->CancelP2PRequest(myNickName, friendId, fNickName, friendNodeId, optType);
}

int RoomNetWork::FinishP2PNotify(std::wstring myNickName, std::wstring friendId, std::wstring fNickName,
                                 int friendNodeId, int optType) {
    return m_p2p->FinishP2PNotify(myNickName, friendId, fNickName, friendNodeId, optType);
}

int RoomNetWork::StartP2PAsFirst(std::string knsIp, int knsPort, const IpPortNotifyItem* item) {
    // The session text is added here from the room's side, so callers pass only the address and
    // the item.
    return m_p2p->StartP2PAsFirst(knsIp, knsPort, item, P2PSessionText());
}

int RoomNetWork::IntelSongReadyNotifyPeer(int id) { return m_p2p->IntelSongReadyNotifyPeer(id); }

int RoomNetWork::PeerToPeerTimeRequest() { return m_p2p->PeerToPeerTimeRequest(); }

int RoomNetWork::SetSendOrNot(int flag) { return m_p2p->SetSendOrNot(flag); }

int RoomNetWork::SetP2PAddress(const IpPortNotifyItem* item) { return m_p2p->SetP2PAddress(item); }

// ---------------------------------------------------------------- notices

bool RoomNetWork::DispatchP2PNotice(int command, int result, const char* body, int length, LinkSession* link) {
    // The earlier value is kept and put back rather than cleared to null, so a dispatch nested in
    // another on the same thread leaves the outer one's link in place.
    LinkSession* const outer = t_p2pNoticeLink;
    t_p2pNoticeLink = link;
    // A zero or negative length is passed as 0; cast directly, -1 would become the largest size_t
    // and the body would seem huge.
    const bool handled =
        m_p2p->DispatchNotice(command, result, body, length > 0 ? static_cast<size_t>(length) : 0);
    t_p2pNoticeLink = outer;
    return handled;
}

// ---------------------------------------------------------------- what the session asks of the room

P2PRoomIdentity RoomNetWork::Identity() {
    P2PRoomIdentity identity;
    {
        // One lock covers the four copies, so the session, user, login and room ids belong
        // together even if another thread is changing them.
        std::lock_guard<std::mutex> guard(m_identityLock);
        identity.sessionId = m_sessionId;
        identity.userId = m_userId;
        identity.loginUserId = m_loginUserId;
        identity.roomId = m_roomId;
    }
    identity.knsNodeId = m_knsNodeId;
    return identity;
}

std::shared_ptr<RequestControl> RoomNetWork::BeginP2PSend() {
    std::lock_guard<std::mutex> guard(m_p2pSendLock);
    // Tested under the lock that also covers the push, so CancelP2PSends can't run between the
    // test and the listing of the new control.
    if (m_destroying) return nullptr;
    auto control = std::make_shared<RequestControl>();
    m_p2pSends.push_back(control);
    return control;
}

void RoomNetWork::EndP2PSend(const std::shared_ptr<RequestControl>& control) {
    std::lock_guard<std::mutex> guard(m_p2pSendLock);
    // Compares pointers, so only this send's control leaves the list and others running at the
    // same time stay.
    std::erase(m_p2pSends, control);
}

void RoomNetWork::CancelP2PSends() {
    std::lock_guard<std::mutex> guard(m_p2pSendLock);
    // Cancels but removes nothing: each sender takes its own control out through EndP2PSend, which
    // waits for this lock until the loop is done.
    for (const auto& control : m_p2pSends) control->Cancel();
}

int RoomNetWork::RunP2PSend(int command, const std::string& packet, const std::optional<SockAddr>& friendAddress,
                            int (RoomNetWork::*worker)(RoomRequestParam&, RequestControl&)) {
    std::shared_ptr<RequestControl> control = BeginP2PSend();
    // Nothing was listed in this case, so there is no EndP2PSend to pair with; the caller gets -1
    // and the worker never runs.
    if (!control) return -1;
    RoomRequestParam request;
    request.Sendbuf = packet;
    request.command = command;
    request.client = this;
    request.friendAddr = friendAddress;
    // The worker runs here and not on a new thread, so the local request and control outlive it,
    // and its return value is the result of the send.
    const int sent = (this->*worker)(request, *control);
    EndP2PSend(control);
    return sent;
}

int RoomNetWork::SendOnLongLink(int command, const std::string& packet) {
    // This route has no friend address, so friendAddr stays empty in the request.
    return RunP2PSend(command, packet, std::nullopt, &RoomNetWork::KnsSocketWorkFun);
}

int RoomNetWork::SendToFriendServer(int command, const std::string& packet, const std::optional<SockAddr>& address) {
    return RunP2PSend(command, packet, address, &RoomNetWork::PeerSocketWorkFun);
}
