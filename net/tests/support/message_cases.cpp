#include "support/message_cases.h"

#include <gtest/gtest.h>

namespace testing_support {

// Both numbers go out low byte first: command 2009 (0x07D9) with a body of 300 bytes (0x12C) gives
// 2, D9, 07, 0, 0, 2C, 01, 0, 0.
std::string RequestHeader(uint16_t command, size_t bodyLength) {
    const uint32_t length = static_cast<uint32_t>(bodyLength);
    const char bytes[] = {2,
                          static_cast<char>(command & 0xFF),
                          static_cast<char>(command >> 8),
                          0,
                          0,
                          static_cast<char>(length & 0xFF),
                          static_cast<char>((length >> 8) & 0xFF),
                          static_cast<char>((length >> 16) & 0xFF),
                          static_cast<char>(length >> 24)};
    return std::string(bytes, sizeof bytes);
}

void ExpectRequests(MainNetWork& main, StandInServer& server, const std::vector<RequestCase>& cases) {
    server.ScriptDefault(ScriptedAnswer::Packet(0));
    CallbackRecorder& calls = CallbackRecorder::Instance();
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted per row, because earlier rows or the test itself may have sent the same command.
        const size_t before = server.RequestsFor(c.command).size();
        const size_t callsBefore = calls.Count();
        EXPECT_EQ(c.call(main), c.returns);
        ASSERT_TRUE(calls.WaitFor(callsBefore + 1));
        std::vector<RecordedRequest> requests = server.RequestsFor(c.command);
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().headerBytes, RequestHeader(c.command, c.body.size()));
        EXPECT_EQ(requests.back().body, c.body);
    }
}

void ExpectReplies(MainNetWork& main, StandInServer& server, const std::vector<ReplyCase>& cases) {
    CallbackRecorder& calls = CallbackRecorder::Instance();
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        calls.Reset();
        if (c.decoder) calls.SetDecoder(c.decoder);
        server.Script(c.command, c.answer);
        c.call(main);
        ASSERT_TRUE(calls.WaitFor(1));
        const RecordedCall call = calls.Calls()[0];
        EXPECT_EQ(call.count, c.count);
        EXPECT_EQ(call.event, c.event);
        EXPECT_EQ(call.result, c.result);
        if (c.checkData) {
            ASSERT_TRUE(call.hadData);
            c.checkData(call.data);
        } else {
            EXPECT_FALSE(call.hadData);
        }
    }
}

}  // namespace testing_support
