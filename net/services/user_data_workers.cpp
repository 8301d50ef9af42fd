// The user-data workers: one connect, send and reply per request, with the service's
// fixed 20-second time-outs.
#include "services/user_data_workers.h"

#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "main/request_worker.h"
#include "services/user_data_base.h"
#include "services/user_data_commands.h"

namespace {

constexpr int kTimeOutSeconds = 20;

enum class Server { Kis, Kps };

// Reports the network failure code to the service, with no records. A cancelled request stays
// silent, and the short circuit also keeps BeginDelivery from being called for it; when
// BeginDelivery itself answers false, nothing is reported either.
void Fail(UserDataRequest& request) {
    if (request.control->Cancelled() || !request.control->BeginDelivery()) return;
    request.service->Notify(nullptr, 0, request.command, kResultNetworkFailed);
}

// The common body of the three workers. It ends in one of three ways: no server address, a failed
// exchange, or a reply handed to the handler. The first two go through Fail, so the caller hears
// of them by Notify and the handler never runs.
void RunWorker(UserDataRequest& request, Server server, const char* name, bool logAroundHandler) {
    CUserDataBase& service = *request.service;
    KARVO_LOG_ENTER(name);
    std::optional<SockAddr> address = server == Server::Kps ? service.KpsAddress() : service.KisAddress();
    if (!address) {
        const bool kps = request.channel == UserDataRequest::Channel::Kps;
        NetLog().Write(1, "%s", kps ? "m_KPSSrvAddr=NULL" : "m_KISSrvAddr=NULL");
        Fail(request);
        KARVO_LOG_LEAVE(name);
        return;
    }

    ExchangeSettings settings;
    // One pass with one connect attempt: a request that fails is reported, not repeated.
    settings.passes = 1;
    settings.connectAttempts = 1;
    settings.setUpSendTimeOutSeconds = kTimeOutSeconds;
    settings.sendTimeOutSeconds = kTimeOutSeconds;
    settings.recvTimeOutSeconds = kTimeOutSeconds;
    ExchangeResult reply = RunExchange(*address, request.packet, *request.control, settings);
    if (!reply.ok) {
        // A cancelled exchange also comes back as not ok, but it is no network error, so it is
        // kept out of the log.
        if (!request.control->Cancelled()) LogExchangeFailure(request.command, reply.lastError);
        Fail(request);
        KARVO_LOG_LEAVE(name);
        return;
    }
    // From here the handler may hand the caller's callback a release of the service;
    // nothing below touches the service again.
    if (request.handler && request.control->BeginDelivery()) {
        // Handlers are promised null for an empty body, so they test the pointer and need not look
        // at the length first.
        const char* body = reply.body.empty() ? nullptr : reply.body.data();
        // The pointer leads into reply.body, a local of this function. It is set before the
        // handler parses the records and reset to null right after, so the record set does not
        // keep the address beyond the buffer's life.
        if (request.records) request.records->SetReplyBody(body);
        if (logAroundHandler) NetLog().Write(4, "start F_RecvProccess");
        request.handler(body, static_cast<int>(reply.body.size()), reply.header.result, request,
                        reply.header.command);
        if (request.records) request.records->SetReplyBody(nullptr);
        if (logAroundHandler) NetLog().Write(4, "over F_RecvProccess");
    }
    KARVO_LOG_LEAVE(name);
}

}  // namespace

UserDataRequest::~UserDataRequest() = default;

std::unique_ptr<UserDataRequest> MakeUserDataRequest(CUserDataBase& service, int command, const std::string& body,
                                                     UserDataHandler handler, UserDataRequest::Channel channel) {
    // The packet header takes the command as 16 bits, while the request keeps the full int for
    // reports and logs. The service is held by plain pointer and must live until the worker's last
    // use of it. The records member stays null here; a record-set request needs it filled before
    // it runs.
    auto request = std::make_unique<UserDataRequest>();
    request->packet = BuildPacket(static_cast<uint16_t>(command), body);
    request->command = command;
    request->channel = channel;
    request->service = &service;
    request->handler = handler;
    return request;
}

void SocketWorkFun(UserDataRequest& request) {
    RunWorker(request, request.command == kCmdKpsUserSpecialInfo ? Server::Kps : Server::Kis,
              "CUserDataBase::SocketWorkFun", false);
}

void KpsSocketWorkFun(UserDataRequest& request) {
    RunWorker(request, Server::Kps, "CUserDataBase::KpsSocketWorkFun", false);
}

void PublicSocketWorkFun(UserDataRequest& request) {
    RunWorker(request, Server::Kis, "CUserDataBase::PublicSocketWorkFun", true);
}

void RunUserDataRequest(UserDataRequest& request) {
    switch (request.channel) {
        case UserDataRequest::Channel::Item: return SocketWorkFun(request);
        case UserDataRequest::Channel::Kps: return KpsSocketWorkFun(request);
        case UserDataRequest::Channel::Public: return PublicSocketWorkFun(request);
    }
}
