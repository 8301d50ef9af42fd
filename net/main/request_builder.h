// Builds and starts main-service requests: the packet, the request record and its
// worker, as every message family does it.
#pragma once

#include <memory>
#include <string>

#include "main/main_net_work.h"
#include "main/request_param.h"

struct RequestExtras {
    bool numbered = false;                              // takes the next request number and returns it
    std::unique_ptr<MainThreadInfoExData> inputRecord;  // kept for the handler until the request ends
    std::string text;                                   // an extra text for the handler
};

// A request record for a command with a ready body (XML or binary).
std::unique_ptr<RequestThreadParam> MakeRequest(MainNetWork& owner, int command, const std::string& body,
                                                ReplyHandler handler, RequestExtras extras = {});

// Starts the request on a thread of its own: 0 (or its number), -1 when no thread started.
int SendRequest(MainNetWork& owner, int command, const std::string& body, ReplyHandler handler,
                RequestExtras extras = {});

// async 1 starts the request as SendRequest does; any other value runs it on the
// caller's thread against the KIS server, calls back before returning, and gives -1.
int SendRequestOrRunHere(MainNetWork& owner, int command, const std::string& body, ReplyHandler handler, int async,
                         RequestExtras extras = {});

// Whether the device type text reads as 6, which selects the 63xx commands.
bool UsesKpsCommands(MainNetWork& owner);
