// The workers that run one main-service exchange: connect to the server the command
// belongs to, send the packet, read one reply and hand it to the request's handler.
#pragma once

#include <memory>
#include <optional>

#include "core/packet.h"

#include "main/main_net_work.h"
#include "main/request_param.h"

// Which server a command goes to.
ServerKind RouteCommand(int command);

// On a thread of its own; owns and frees the request.
void SocketWorkFun(std::unique_ptr<RequestThreadParam> request);

// On the caller's thread, standard routing; the caller keeps the request. The handler's
// result for a reply with a body; -1 otherwise.
int SocketWorkFun2(RequestThreadParam& request);

// On the caller's thread, always to the KIS server; frees the request. 0, or -1 when no
// callback or no KIS address is set.
int SynSoketWorkFun(std::unique_ptr<RequestThreadParam> request);

// One exchange of passes against an address, shared by the workers of every family.
struct ExchangeResult {
    bool ok = false;
    CMD_HEADER_T header;
    std::string body;
    int lastError = 0;   // Winsock number of the last failure, for the log
};
struct ExchangeSettings {
    int passes = 3;
    int connectAttempts = 3;
    int setUpSendTimeOutSeconds = 20;
    int sendTimeOutSeconds = 5;
    int recvTimeOutSeconds = 10;
    bool logAddressOnConnectFailure = false;
};
ExchangeResult RunExchange(const SockAddr& address, const std::string& packet, RequestControl& control,
                           const ExchangeSettings& settings);

// The log line of a request whose server (KMS, KPS, else KIS) has no address.
const char* MissingAddressLine(ServerKind server);

// The network-error line of an exchange that failed in every pass (level 3).
void LogExchangeFailure(int command, int lastError);
