// Small helpers of the message family tests: waiting for a request's last callback and
// copying callback data whose type follows the event.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "main/main_net_work.h"
#include "support/callback_recorder.h"

namespace testing_support {

// True once every request thread of the main object has ended: all its callbacks are in.
inline bool WaitUntilIdle(MainNetWork& main, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (main.ThreadRecordCount() != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Makes one request and hands back the callbacks it made once its thread has ended.
inline std::vector<RecordedCall> RunRequest(MainNetWork& main, const std::function<int(MainNetWork&)>& call,
                                            int expectedReturn = 0) {
    CallbackRecorder& recorder = CallbackRecorder::Instance();
    const size_t before = recorder.Count();
    EXPECT_EQ(call(main), expectedReturn);
    EXPECT_TRUE(WaitUntilIdle(main));
    auto calls = recorder.Calls();
    return {calls.begin() + static_cast<long>(before), calls.end()};
}

// Copies the vector of records that data points to.
template <typename Record>
std::any CopyVector(void* data) {
    return *static_cast<std::vector<Record>*>(data);
}

// A decoder that copies by event; data of an event without a copier is not copied.
inline CallbackRecorder::Decoder DecoderByEvent(std::map<int, std::function<std::any(void*)>> copiers) {
    return [copiers = std::move(copiers)](void* data, int, int event, int) -> std::any {
        auto found = copiers.find(event);
        if (!data || found == copiers.end()) return {};
        return found->second(data);
    };
}

}  // namespace testing_support
