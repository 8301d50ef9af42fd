// What the P2P session needs from the room client that owns it: the member's identity,
// the KNS address, the request routes of the long link, and the room callback.
#pragma once

#include <optional>
#include <string>

#include "core/sock_addr.h"

// A copy of the room client's identity members, taken for one request.
struct P2PRoomIdentity {
    std::string sessionId;       // m_sessionId
    std::wstring userId;         // m_userId
    std::wstring loginUserId;    // m_loginUserId
    int knsNodeId = 0;           // m_knsNodeId
    std::wstring roomId;         // m_roomId
};

// Implemented by the room client. Every call may come from any thread (the caller's, the
// long-link reader's, or a P2P request thread); the send calls run on the calling thread
// and may block as long as a send to a KNS server does.
class P2PRoomLink {
public:
    virtual ~P2PRoomLink() = default;

    virtual P2PRoomIdentity Identity() = 0;
    virtual std::optional<SockAddr> KnsAddress() = 0;                 // m_KNSSrvAddr
    virtual void SetKnsAddress(const SockAddr& address) = 0;
    virtual void SetSessionId(const std::string& sessionId) = 0;

    // The own-server worker's sending (KnsSocketWorkFun) on this thread: 0 when sent, -1
    // when not; the room reports its own failures (-15004) to the callback.
    virtual int SendOnLongLink(int command, const std::string& packet) = 0;
    // The friend's KNS server for a node: every node-list entry of that node replaces
    // p_KNSSrvAddr (the last one wins, each logged "P_KnSSrvAddr=%s\n"); the result is a
    // copy of p_KNSSrvAddr afterwards, none when there has never been one.
    virtual std::optional<SockAddr> ChooseFriendServer(int friendNodeId) = 0;
    // The friend-server worker's sending (PeerSocketWorkFun) on this thread, with the
    // request's own copy of the address; none: the room reports -15004.
    virtual int SendToFriendServer(int command, const std::string& packet,
                                   const std::optional<SockAddr>& address) = 0;
    // The room request P2PAudioNotifyRequest (command 1009).
    virtual int P2PAudioNotifyRequest(const std::wstring& friendId, int friendNodeId) = 0;

    // The room callback (data, count, event, result); nothing when none is set.
    virtual void Report(void* data, int count, int event, int result) = 0;
};
