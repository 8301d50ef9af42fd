// How many threads the test process has, from the kernel's task list: a thread a graph or
// a window left running shows here. Qt's pooled workers are not counted: its image
// conversions start them, and they linger for half a minute after their work.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>

namespace singing_test {

inline int ThreadsOfProcess() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::string name;
            std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
            count += name != "Thread (pooled)" ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

// A joined thread leaves the task list a moment after the join returns; waits up to 2 s.
// pump runs the caller's event loop meanwhile (or nothing).
template <class Pump>
::testing::AssertionResult ThreadsBecome(int expected, Pump pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ThreadsOfProcess() != expected && std::chrono::steady_clock::now() < deadline) pump();
    const int threads = ThreadsOfProcess();
    if (threads == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << threads << " threads, not " << expected;
}

}  // namespace singing_test
