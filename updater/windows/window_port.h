// The work's reports to a window: its private messages posted or sent to the window's
// handle. A handle outlives nothing: once the window is gone, posts are dropped and sends
// return at once.
#pragma once

#include <kvwin/types.h>

#include <atomic>

#include "core/updater_seams.h"

namespace updater {

class WindowPort : public MessagePort {
public:
    // Set on the window's thread when the window exists, before any step starts.
    void SetWindow(HWND window) { m_window = window; }
    HWND Window() const { return m_window.load(); }

    void Post(uint32_t message) override;
    void Send(uint32_t message) override;

private:
    std::atomic<HWND> m_window{nullptr};
};

}  // namespace updater
