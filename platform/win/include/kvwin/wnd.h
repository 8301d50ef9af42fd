// A window: a handle with a class name, a title, a thread, a window procedure and
// (on the GUI thread) a Qt widget. Programs derive their windows from it and answer
// messages in typed On* handlers or in a message table (message_map.h).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kvwin/messages.h"
#include "kvwin/types.h"

namespace kvwin {

namespace detail {
class ThreadContext;
struct WindowRecord;
class WndAccess;
}  // namespace detail

class Wnd {
public:
    Wnd();
    virtual ~Wnd();   // destroys a window that still exists
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    // The handle, readable from any thread (null when there is no window).
    HWND GetSafeHwnd() const { return m_handle.load(std::memory_order_acquire); }
    operator HWND() const { return GetSafeHwnd(); }

    // The object of a window of the calling thread; null for other threads' windows,
    // stale handles and windows of other processes.
    static Wnd* FromHandle(HWND hwnd);

    // Creates the window on the calling thread. A window made on a thread other than the
    // GUI thread, or with HWND_MESSAGE as parent, is message-only: it has messages,
    // timers and modal loops, and is never shown.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, UINT id = 0, void* createParam = nullptr);
    BOOL CreateMessageWindow(const wchar_t* className, const wchar_t* windowName = L"");
    // Destroys the window, its owned windows and its children (WM_DESTROY to the window
    // first, then to its children). Only the window's own thread may destroy it.
    BOOL DestroyWindow();

    // The window procedure. The base sends standard messages to the typed On* handlers
    // and everything else to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What the window class does with a message nobody handled.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Sees queued messages (posts, timers, input) for this window and its descendants
    // before they are dispatched; TRUE consumes the message.
    virtual BOOL PreTranslateMessage(MSG* message);
    // Called when the object takes a window, by creation or by subclassing, before WM_CREATE.
    virtual void PreSubclassWindow() {}
    // Called after the last message (WM_NCDESTROY); the object no longer has a window.
    virtual void PostNcDestroy() {}
    // DefWindowProc with the message the window procedure is running now.
    LRESULT Default();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    const std::wstring& ClassName() const { return m_className; }
    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    UINT GetDlgCtrlID() const { return m_id; }

protected:
    virtual int OnCreate(CREATESTRUCTW* create);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnTimer(UINT_PTR id);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCopyData(HWND from, COPYDATASTRUCT* data);
    virtual void OnClose();
    virtual void OnShowWindow(BOOL show, UINT status);

private:
    friend class detail::WndAccess;

    std::atomic<HWND> m_handle{nullptr};
    detail::ThreadContext* m_thread = nullptr;         // the owning thread while the window exists
    std::shared_ptr<detail::WindowRecord> m_record;    // shared with the handle registry
    std::wstring m_className;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_id = 0;
    HWND m_parent = nullptr;                           // WS_CHILD windows only
    HWND m_owner = nullptr;                            // top-level windows only
    std::vector<HWND> m_children;                      // in creation order
    std::vector<HWND> m_owned;
    bool m_messageOnly = false;
    bool m_destroying = false;
};

}  // namespace kvwin
