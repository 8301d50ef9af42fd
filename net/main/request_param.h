// The record that carries one main-service request from its builder to its worker, and
// the shared control block through which a session reset cancels it.
#pragma once

#include <memory>
#include <string>

#include "core/request_control.h"
#include "karvonet/getter_interfaces.h"

class MainNetWork;
class CParsePacket;
struct RequestThreadParam;

// A reply handler: the reply body (null for none or for a failed exchange), its
// length, the result (the server's, or -15004 / -15008), the request and the command
// that reached it. 0 when it reported success, -1 otherwise.
using ReplyHandler = int (*)(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);

struct RequestThreadParam {
    RequestThreadParam() = default;
    RequestThreadParam(const RequestThreadParam&) = delete;
    RequestThreadParam& operator=(const RequestThreadParam&) = delete;
    ~RequestThreadParam();

    std::string packet;                    // header and body, as sent
    int command = 0;
    MainNetWork* owner = nullptr;
    ReplyHandler handler = nullptr;
    int requestNo = 0;
    std::shared_ptr<CParsePacket> records; // the generic channel's record set copy (made where the type is complete)
    std::string text;                      // an extra text for the handler
    std::string replyBody;                 // a 2591 reply's body, handed to its handler here
    std::unique_ptr<MainThreadInfoExData> inputRecord;
    std::shared_ptr<RequestControl> control = std::make_shared<RequestControl>();
};
