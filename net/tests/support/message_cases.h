// Table-driven checks of a message family against the stand-in server: each request row
// names the call, what it returns and the exact packet the server must receive; each
// reply row names the scripted answer and the callback it must turn into.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "main/main_net_work.h"
#include "support/callback_recorder.h"
#include "support/stand_in_server.h"

namespace testing_support {

struct RequestCase {
    const char* what;
    std::function<int(MainNetWork&)> call;
    int returns;
    uint16_t command;
    std::string body;   // the whole body as the server must receive it
};

// The stand-in answers every unscripted command with an empty success. Checks each row's
// return value, one new request of its command, and its header and body bytes.
void ExpectRequests(MainNetWork& main, StandInServer& server, const std::vector<RequestCase>& cases);

struct ReplyCase {
    const char* what;
    uint16_t command;          // the command the answer is scripted for
    ScriptedAnswer answer;
    std::function<int(MainNetWork&)> call;
    int count;
    int event;
    int result;
    CallbackRecorder::Decoder decoder;        // copies the data inside the callback; none: no data expected
    std::function<void(const std::any&)> checkData;
};

// Runs each row and checks its one callback: count, event, result and the decoded data.
void ExpectReplies(MainNetWork& main, StandInServer& server, const std::vector<ReplyCase>& cases);

// The nine header bytes of a request for the command with a body of that length.
std::string RequestHeader(uint16_t command, size_t bodyLength);

}  // namespace testing_support
