/*
 * Runs a request from packet to handler: picks the server for the command, exchanges the packet
 * for a reply with retries, and calls the handler at most once. The three workers differ in
 * thread, routing, connect attempts and failure policy, and meet in RunWorker, which leaves the
 * socket work to RunExchange. RequestControl ties a worker to whoever cancels it: it is told the
 * active socket of each pass and is asked through BeginDelivery before a handler call.
 */
#include "main/request_worker.h"

#include <errno.h>

#include "core/base_sock.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "karvo/socket_errors.h"
#include "core/result_codes.h"

namespace {

constexpr const char* kSourceName = ".\\kvmainnetwork";

bool GoesToKps(int command) {
    switch (command) {
        case 6301: case 6302: case 6305: case 6306: case 6307: case 6309: case 6310:
        case 6311: case 6312: case 6316: case 6317: case 6318: case 6319: case 6320:
            return true;
        default:
            return false;
    }
}

// Whether a worker may make its failure call: the two routed workers stay silent while
// the main object is closing, the synchronous one reports in any case.
enum class FailurePolicy { SilentWhileClosing, Always };

void LogNetworkError(int command, int lastError, const char* name) {
    LogExchangeFailure(command, lastError);
    NetLog().Write(5, "%s(Line:%d)-In the:%s", kSourceName, __LINE__, name);
}

// Hands a reply to the handler as the worker table says; the handler's result.
int HandReply(RequestThreadParam& request, ExchangeResult& reply) {
    const int length = static_cast<int>(reply.body.size());
    // The reply's own command is passed on, not the request's, so the handler reports what the
    // server answered.
    if (length == 0) return request.handler(nullptr, 0, reply.header.result, request, reply.header.command);
    // Only the picture request reads its reply body from the request itself.
    if (reply.header.command == 2591 && request.command == 2591) {
        // The length was taken before this move empties reply.body. The handler gets a null body
        // with the true length and has to read request.replyBody.
        request.replyBody = std::move(reply.body);
        return request.handler(nullptr, length, reply.header.result, request, reply.header.command);
    }
    return request.handler(reply.body.data(), length, reply.header.result, request, reply.header.command);
}

// The shared steps of the three workers. Returns the handler's result, or -1.
int RunWorker(RequestThreadParam& request, ServerKind server, int connectAttempts, FailurePolicy policy,
              const char* name) {
    MainNetWork& owner = *request.owner;
    NetLog().Write(5, "%s(Line:%d)-ENTER:%s", kSourceName, __LINE__, name);
    if (!owner.Callback()) {
        NetLog().Write(1, "CallBackFunc=NULL");
        return -1;
    }
    // Evaluated anew at each use, because closing may begin while the exchange is running.
    auto silenced = [&] { return policy == FailurePolicy::SilentWhileClosing && owner.IsClosing(); };
    auto fail = [&](int code) {
        // BeginDelivery comes last, so a silenced failure or a request without a handler does not
        // call it.
        if (!silenced() && request.handler && request.control->BeginDelivery())
            request.handler(nullptr, 0, code, request, request.command);
        return -1;
    };

    std::optional<SockAddr> address = owner.GetServerAddress(server);
    if (!address) {
        NetLog().Write(1, "%s", MissingAddressLine(server));
        return fail(kResultNoServerAddress);
    }

    ExchangeSettings settings;
    settings.connectAttempts = connectAttempts;
    settings.logAddressOnConnectFailure = server == ServerKind::KPS;
    ExchangeResult reply = RunExchange(*address, request.packet, *request.control, settings);
    if (!reply.ok) {
        // Leaves before the log call too, so a cancelled or silenced exchange writes no
        // network-error line.
        if (request.control->Cancelled() || silenced()) return -1;
        LogNetworkError(request.command, reply.lastError, name);
        return fail(kResultNetworkFailed);
    }
    // The failure policy is not consulted here: a reply that arrived is delivered even while the
    // owner closes, if BeginDelivery agrees.
    if (!request.handler || !request.control->BeginDelivery()) return -1;
    int handled = HandReply(request, reply);
    NetLog().Write(5, "%s(Line:%d)-LEAVE:%s", kSourceName, __LINE__, name);
    // Tests the header's length because HandReply may have moved the body out. A reply without a
    // body gives -1 even when its handler returned 0.
    return reply.header.bodyLength == 0 ? -1 : handled;
}

}  // namespace

void LogExchangeFailure(int command, int lastError) {
    // lastError is still 0 when no connect or read failed, for instance when no socket could be
    // created; the general network code is logged then.
    int code = lastError != 0 ? lastError : kResultNetworkFailed;
    NetLog().Write(3, "NETWORK_ERROR, CMD = %d, ERROR code = %d ERROR Des= %s\n", command, code,
                   karvo::SystemErrorText(code).c_str());
}

const char* MissingAddressLine(ServerKind server) {
    switch (server) {
        case ServerKind::KMS: return "m_KMSSrvAddr=NULL";
        case ServerKind::KPS: return "m_KPSSrvAddr=NULL";
        default: return "m_KISSrvAddr=NULL";
    }
}

// Any command not named here or in GoesToKps goes to KIS: 6302 is listed and goes to KPS, 6303 is
// not and goes to KIS.
ServerKind RouteCommand(int command) {
    if (command == 2011) return ServerKind::KMS;
    return GoesToKps(command) ? ServerKind::KPS : ServerKind::KIS;
}

ExchangeResult RunExchange(const SockAddr& address, const std::string& packet, RequestControl& control,
                           const ExchangeSettings& settings) {
    ExchangeResult result;
    // Each pass uses a new socket. The default settings allow 3 passes of 3 attempts, so up to 9
    // connects; a worker with 1 attempt makes up to 3.
    for (int pass = 0; pass < settings.passes && !control.Cancelled(); ++pass) {
        BaseSock sock;
        control.SetActiveSocket(&sock);
        bool connected = false;
        NetLog().Write(4, "start m_socket.Connect");
        for (int attempt = 0; attempt < settings.connectAttempts && !connected && !control.Cancelled(); ++attempt) {
            // Leaves only the attempt loop; the pass still runs its clean-up below, and the next
            // pass starts with a new socket.
            if (!sock.CreateStream()) break;
            sock.SetSendTimeOut(settings.setUpSendTimeOutSeconds);
            sock.SetSendTimeOut(settings.sendTimeOutSeconds);
            connected = sock.Connect(&address);
            if (!connected) {
                result.lastError = karvo::LastSocketError();
                if (settings.logAddressOnConnectFailure) NetLog().Write(4, "%s", SockAddrToString(&address).c_str());
            }
        }
        if (connected) {
            sock.SetRecvTimeOut(settings.recvTimeOutSeconds);
            sock.Send(packet.data(), static_cast<int>(packet.size()));
            NetLog().Write(4, "over m_socket.Connect");
            if (RecvReply(sock, result.header, result.body, kReplyBodyCap)) {
                result.ok = true;
            } else {
                result.lastError = karvo::LastSocketError();
            }
        }
        // Withdrawn before the close and before sock goes out of scope, so the control never keeps
        // a pointer to a dead local.
        control.SetActiveSocket(nullptr);
        sock.Close();
        if (result.ok) break;
        // A failed read may have left part of a reply, which must not reach the caller or the next
        // pass.
        result.body.clear();
    }
    return result;
}

void SocketWorkFun(std::unique_ptr<RequestThreadParam> request) {
    RunWorker(*request, RouteCommand(request->command), 3, FailurePolicy::SilentWhileClosing,
              "MainNetWork::SocketWorkFun");
}

int SocketWorkFun2(RequestThreadParam& request) {
    return RunWorker(request, RouteCommand(request.command), 3, FailurePolicy::SilentWhileClosing,
                     "MainNetWork::SocketWorkFun2");
}

int SynSoketWorkFun(std::unique_ptr<RequestThreadParam> request) {
    // The return value tells only whether a callback and a KIS address were there at the start. An
    // exchange that then fails still gives 0, and its failure is reported through the handler.
    const bool ready = request->owner->Callback() && request->owner->GetServerAddress(ServerKind::KIS);
    RunWorker(*request, ServerKind::KIS, 1, FailurePolicy::Always, "MainNetWork::SynSoketWorkFun");
    return ready ? 0 : -1;
}

int MainNetWork::StartRequest(std::unique_ptr<RequestThreadParam> request) {
    // Taken out before the request is moved away, since StartWorker needs the control as well.
    std::shared_ptr<RequestControl> control = request->control;
    // The worker owns the request from here; if no thread starts, it is dropped here.
    auto shared = std::make_shared<std::unique_ptr<RequestThreadParam>>(std::move(request));
    // The shared holder keeps the lambda copyable, which a captured unique_ptr would not allow.
    // Running it empties the holder, so it can run only once.
    return StartWorker(control, [shared] { SocketWorkFun(std::move(*shared)); });
}

int MainNetWork::RunSynchronous(std::unique_ptr<RequestThreadParam> request) {
    // The worker's own result is dropped; the caller learns the outcome from the callback, which
    // has already run.
    SynSoketWorkFun(std::move(request));
    return -1;
}

int MainNetWork::RunOnCallerThread(RequestThreadParam& request) { return SocketWorkFun2(request); }
