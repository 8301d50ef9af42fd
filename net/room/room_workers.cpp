// The request workers of the room client: building a request record, the three routes
// (own server on the long link, a friend's server by node, the generic short request)
// and the worker that opens a short connection.
#include <errno.h>

#include "core/base_sock.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "main/request_param.h"
#include "room/room_net_work.h"
#include "room/room_request.h"

namespace {

// Set on each short connection before it connects, so the limit is already in force when the
// packet is sent.
constexpr int kShortSendTimeOutSeconds = 20;

}  // namespace

// Call it straight after the failure, since any socket call in between may replace the error. When
// the system has none to offer, the general network failure code is logged instead of 0.
void LogRoomNetworkError(int command) {
    int code = karvo::LastSocketError();
    if (code == 0) code = kResultNetworkFailed;
    NetLog().Write(3, "NETWORK_ERROR, CMD = %d, ERROR code = %d ERROR Des= %s\n", command, code,
                   karvo::SystemErrorText(code).c_str());
}

// True means the whole packet was handed to the socket, not that the server accepted it. No reply
// is read before closing.
bool SendOnShortConnection(const SockAddr& address, const std::string& packet, RequestControl& control) {
    BaseSock sock;
    // Registered before the calls that can block, and withdrawn before the socket is closed and
    // leaves scope, so the control never keeps a pointer to a dead socket.
    control.SetActiveSocket(&sock);
    bool sent = sock.CreateStream();
    if (sent) {
        sock.SetSendTimeOut(kShortSendTimeOutSeconds);
        const int length = static_cast<int>(packet.size());
        // A partial send is a failure: of a 300-byte packet, 200 bytes sent gives false.
        sent = sock.Connect(&address) && sock.Send(packet.data(), length) == length;
    }
    const int savedErrno = errno;   // the failure's, for the log line; closing must not replace it
    control.SetActiveSocket(nullptr);
    sock.Close();
    errno = savedErrno;
    return sent;
}

// Fills what every route needs. The record set and the friend's address are left to the routes
// that use them. The packet takes the command as 16 bits, while logs and reports use the full
// number.
std::unique_ptr<RoomRequestParam> RoomNetWork::MakeRoomRequest(int command, const std::string& body) {
    auto request = std::make_unique<RoomRequestParam>();
    request->Sendbuf = BuildPacket(static_cast<uint16_t>(command), body);
    request->command = command;
    request->client = this;
    return request;
}

void RoomNetWork::ReportFromWorker(RequestControl& control, int command) {
    // A request cancelled by StopAllWork or the release stays silent.
    if (control.BeginDelivery()) Report(nullptr, 0, command, kResultNetworkFailed);
}

// Takes the request over even when no thread starts. That failure is told by a non-zero return,
// not by a report; a null failureText leaves out the log line.
int RoomNetWork::StartOwnRoute(std::unique_ptr<RoomRequestParam> request, const char* failureText) {
    auto shared = std::make_shared<std::unique_ptr<RoomRequestParam>>(std::move(request));
    const int started =
        StartRoomThread([this, shared](RequestControl& control) { KnsSocketWorkFun(**shared, control); });
    if (started != 0 && failureText) NetLog().Write(2, "%s", failureText);
    return started;
}

// The friend's address must be set beforehand; without it the thread still starts, and
// PeerSocketWorkFun reports the failure.
int RoomNetWork::StartPeerRoute(std::unique_ptr<RoomRequestParam> request, const char* failureText) {
    auto shared = std::make_shared<std::unique_ptr<RoomRequestParam>>(std::move(request));
    const int started =
        StartRoomThread([this, shared](RequestControl& control) { PeerSocketWorkFun(**shared, control); });
    if (started != 0 && failureText) NetLog().Write(2, "%s", failureText);
    return started;
}

int RoomNetWork::StartFriendNodeRoute(std::unique_ptr<RoomRequestParam> request, int friendNodeId,
                                      const char* logFormat, const char* failureText) {
    // With own node 3, a friend on node 3 goes through the own server; one on node 5 gets a short
    // connection to its server.
    if (m_knsNodeId == friendNodeId) return StartOwnRoute(std::move(request), failureText);
    // Looked up before the thread starts and kept in the request, so a later friend request cannot
    // redirect this one.
    request->friendAddr = PickFriendServer(friendNodeId, logFormat);
    return StartPeerRoute(std::move(request), failureText);
}

// The format must take exactly one string, the address. The result is empty only when nothing
// matches now and no earlier server is stored.
std::optional<SockAddr> RoomNetWork::PickFriendServer(int friendNodeId, const char* logFormat) {
    std::vector<SockAddr> matches;
    for (const KnsNodeEntry& entry : KnsNodeList()) {
        if (entry.nodeId != friendNodeId) continue;
        SockAddr address;
        ResolveSockAddr(entry.ip, &address, entry.port);
        matches.push_back(address);
        NetLog().Write(1, logFormat, SockAddrToString(&address).c_str());
    }
    // The last match wins; without one the previous friend request's server is used.
    std::lock_guard<std::mutex> guard(m_identityLock);
    // If node 5 is listed with servers A and then B, B is stored. A following call for an unlisted
    // node 9 returns B as well.
    if (!matches.empty()) p_KNSSrvAddr = matches.back();
    return p_KNSSrvAddr;
}

int RoomNetWork::PeerSocketWorkFun(RoomRequestParam& request, RequestControl& control) {
    if (!Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return -1;
    }
    if (!request.friendAddr) {
        NetLog().Write(1, "p_KNSSrvAddr=NULL");
        ReportFromWorker(control, request.command);
        return -1;
    }
    if (SendOnShortConnection(*request.friendAddr, request.Sendbuf, control)) return 0;
    // Tested before logging, so that a cancelled send does not appear as a network error.
    if (control.Cancelled()) return -1;
    LogRoomNetworkError(request.command);
    ReportFromWorker(control, request.command);
    return -1;
}
