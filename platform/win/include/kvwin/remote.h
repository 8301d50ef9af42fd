// Where windows of other processes plug in: the layer that speaks to other processes
// registers a proxy handle per remote window and a finder that FindWindow also asks.
// Sends, posts, IsWindow and activation on a proxy handle go to its RemoteWindow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kvwin/types.h"

namespace kvwin {

class RemoteWindow {
public:
    virtual ~RemoteWindow() = default;
    // Called on the sending thread; a blocking implementation waits in WaitServingSends
    // (with its socket as extra descriptor) so sends to this thread are served meanwhile.
    virtual LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // As Send, but gives up after timeoutMs: false then, and when the window is gone.
    virtual bool SendTimeout(UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs, LRESULT* result) = 0;
    virtual bool Post(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool Exists() = 0;
    virtual bool Activate() = 0;
};

// A fresh handle that stands for a window of another process; class and title are what
// GetClassName and GetWindowText report for it.
HWND RegisterRemoteWindow(std::shared_ptr<RemoteWindow> remote, const wchar_t* className, const wchar_t* title);
void ForgetRemoteWindow(HWND proxy);

// One candidate of FindWindow. zStamp is CLOCK_MONOTONIC nanoseconds of the window's
// last show, raise or activation; it compares across processes.
struct FoundWindow {
    HWND hwnd;
    bool topmost;
    uint64_t zStamp;
};

// Adds candidates for (class, title); a null class or title matches any. FindWindow
// prefers a topmost window, then the newest z-stamp.
using WindowFinder = std::function<void(const wchar_t* className, const wchar_t* title, std::vector<FoundWindow>& out)>;
void SetWindowFinder(WindowFinder finder);

}  // namespace kvwin
