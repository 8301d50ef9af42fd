// A loopback listener that never accepts and keeps its receive buffer small, so a large
// packet sent to it blocks its sender: a friend's server that hangs.
#pragma once

#include <cstdint>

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
};

}  // namespace testing_support
