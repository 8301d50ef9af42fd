// A loopback listener whose queue of connections is full, so a new connection to it
// never completes: a friend's server that hangs. A client blocks in its connect until
// its own time-out, whatever it means to send (no large body is needed to block it).
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    uint16_t Port() const { return m_port; }

private:
    int m_handle = -1;
    uint16_t m_port = 0;
    std::vector<int> m_queued;   // the connections that fill the queue, never accepted
};

}  // namespace testing_support
