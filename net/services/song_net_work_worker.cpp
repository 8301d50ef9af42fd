// The worker of the song service's asynchronous requests: one connection, one attempt,
// keep-alive headers skipped, the answer handed to the request's reply handler.
#include "core/base_sock.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "main/request_worker.h"
#include "services/song_net_work.h"
#include "services/song_net_work_commands.h"

namespace {

// Reads the next header that is not a keep-alive; false when none can be read.
bool RecvAnswerHeader(BaseSock& sock, CMD_HEADER_T& header) {
    // Each pass overwrites the header, so on success it holds the answer's own fields. The next
    // header is read straight after a keep-alive, which relies on a keep-alive having no body.
    do {
        if (sock.RecvCMDHeader(&header.version, &header.command, &header.result, &header.bodyLength) != 1)
            return false;
    } while (header.command == kCmdKeepAlive);
    return true;
}

}  // namespace

// Shared by the synchronous and the asynchronous path. The steps stop at the first failure and
// leave the socket to the caller, which closes it in either case. A partly sent packet counts as a
// failure.
bool SongNetWork::ConnectAndSend(BaseSock& sock, const SockAddr& address, const std::string& packet) const {
    if (!sock.CreateStream()) return false;
    sock.SetSendTimeOut(m_connectTimeOut);
    if (!sock.Connect(&address)) return false;
    sock.SetRecvTimeOut(m_recvTimeOut);
    const int length = static_cast<int>(packet.size());
    return sock.Send(packet.data(), length) == length;
}

void SongNetWork::SocketWorkFun(std::unique_ptr<SongThreadParam> param) {
    static constexpr const char* kName = "SongNetWork::SocketWorkFun";
    SongNetWork& service = *param->service;
    RequestControl& control = *param->control;
    NetCallback callback = service.Callback();
    // Without a handler or a callback nobody could receive the outcome, so no connection is
    // opened.
    if (!param->handler || !callback) return;

    // Failures found here skip the handler and go straight to the callback, once BeginDelivery has
    // allowed it.
    auto fail = [&](int code) {
        if (control.BeginDelivery()) callback(nullptr, 0, param->event, code);
    };
    std::optional<SockAddr> address =
        param->event == kCmdSceneVersion ? service.SceneServer() : service.SongServer();
    if (!address) {
        fail(kResultNoServerAddress);
        return;
    }

    BaseSock sock;
    // The control sees this local socket just while the exchange runs. The pointer is withdrawn
    // before the socket is closed and goes out of scope, otherwise it would dangle.
    control.SetActiveSocket(&sock);
    CMD_HEADER_T header;
    std::string body;
    bool received = service.ConnectAndSend(sock, *address, param->packet) && RecvAnswerHeader(sock, header);
    // A refusal's body is not read. received stays true, so the handler can still report the
    // server's code.
    if (received && header.result == 0) received = RecvBody(sock, header.bodyLength, body, kReplyBodyCap);
    // Taken before the socket is closed, because later socket calls may overwrite the last error.
    const int lastError = received ? 0 : karvo::LastSocketError();
    control.SetActiveSocket(nullptr);
    sock.Close();

    if (!received) {
        // A request cancelled by the service's end makes no callback.
        if (control.Cancelled()) return;
        LogExchangeFailure(param->event, lastError);
        KARVO_LOG_IN_THE(kName);
        fail(kResultNetworkFailed);
        return;
    }
    if (control.BeginDelivery()) {
        // The handler sees a null body exactly when the server refused, so handlers must test the
        // result before they touch the body.
        if (header.result != 0) param->handler(nullptr, 0, header.result, service, param->requestNo);
        else param->handler(body.data(), static_cast<int>(body.size()), 0, service, param->requestNo);
    }
    KARVO_LOG_LEAVE(kName);
}
