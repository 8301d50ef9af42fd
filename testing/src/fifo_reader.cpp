#include "karvo/testing/fifo_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace karvo::testing {

bool ReturnsWithoutAWriter(const std::string& path, const std::function<void()>& read, int waitMs) {
    if (::mkfifo(path.c_str(), 0600) != 0) return false;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::thread reader([&] {
        read();
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        changed.notify_all();
    });
    bool inTime;
    {
        std::unique_lock<std::mutex> hold(lock);
        inTime = changed.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return done; });
    }
    // A reader waiting in its open counts as the pipe's reader, so this open succeeds and
    // lets it through; its reads then meet the end of the pipe.
    while (!inTime) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
        std::unique_lock<std::mutex> hold(lock);
        if (changed.wait_for(hold, std::chrono::milliseconds(50), [&] { return done; })) break;
    }
    reader.join();
    return inTime;
}

}  // namespace karvo::testing
