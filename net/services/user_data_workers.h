// The request record of the user-data service and the three workers that run its
// exchanges: one attempt against the KIS or KPS server, the reply handed to the
// request's handler on the worker thread.
#pragma once

#include <memory>
#include <string>

#include "main/parse_packet_impl.h"
#include "main/request_param.h"

class CUserDataBase;
struct UserDataRequest;

// A reply handler: the reply body (null when it is empty), its length, the header's
// result, the request and the header's command. 0 when it reported success, -1 otherwise.
using UserDataHandler = int (*)(const char* body, int bodyLength, int result, UserDataRequest& request,
                                int command);

struct UserDataRequest {
    // Which worker runs the request.
    enum class Channel { Item, Kps, Public };

    UserDataRequest() = default;
    UserDataRequest(const UserDataRequest&) = delete;
    UserDataRequest& operator=(const UserDataRequest&) = delete;
    ~UserDataRequest();

    std::string packet;   // header and body, as sent
    int command = 0;
    Channel channel = Channel::Item;
    CUserDataBase* service = nullptr;
    UserDataHandler handler = nullptr;
    std::unique_ptr<CParsePacketEx> records;   // record-set requests: the copy the reply fills
    std::shared_ptr<RequestControl> control = std::make_shared<RequestControl>();
};

// A request of the item channel with a ready body.
std::unique_ptr<UserDataRequest> MakeUserDataRequest(CUserDataBase& service, int command, const std::string& body,
                                                     UserDataHandler handler,
                                                     UserDataRequest::Channel channel = UserDataRequest::Channel::Item);

// The workers: SocketWorkFun for the item requests (KPS for 6305, else KIS),
// KpsSocketWorkFun for the flags request (KPS), PublicSocketWorkFun for the public
// channel (KIS). A missing server or a failed exchange reports -15004 once.
void SocketWorkFun(UserDataRequest& request);
void KpsSocketWorkFun(UserDataRequest& request);
void PublicSocketWorkFun(UserDataRequest& request);

// Runs the request's worker; the thread body of every user-data request.
void RunUserDataRequest(UserDataRequest& request);
