// Polls a condition until it holds, within a time-out: a test's wait always ends, and
// ends as soon as the thing it waits for has happened.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// True once done() returned true; false when timeoutMs passed first.
template <typename Predicate>
bool WaitUntil(Predicate done, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testing_support
