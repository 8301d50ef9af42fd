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

struct DRAWITEMSTRUCT;

namespace kvwin {

namespace detail {
class ThreadContext;
struct WindowRecord;
class WndAccess;
class HostWidget;
}  // namespace detail

class Wnd {
public:
    Wnd();
    // Destroys a window that still exists, on the window's own thread (waiting for it
    // when the object is deleted elsewhere).
    virtual ~Wnd();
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
    // Changes style bits; with swpFlags, SetWindowPos(swpFlags) applies frame changes.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);

    // Windows of the calling thread related to this one (null when none or elsewhere).
    Wnd* GetParent() const;
    Wnd* GetOwner() const;
    Wnd* GetTopLevelParent() const;
    Wnd* GetDlgItem(int id) const;
    HWND GetDlgItemHandle(int id) const;
    BOOL IsChild(const Wnd* other) const;

    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags);
    // Centres over the owner (or the given window), else over the screen.
    void CenterWindow(const Wnd* over = nullptr);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;

    void SetWindowText(const wchar_t* text);
    std::wstring GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const;

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, UINT flags = 0x0105 /* invalidate, erase, update now */);

    HWND SetFocus();
    HWND SetCapture();
    BOOL BringWindowToTop();
    BOOL SetForegroundWindow();
    HWND SetActiveWindow();

    // Takes over an existing window of this thread (a dialog's template control) so that
    // this object's procedure serves it from now on. The object must be of the window's
    // kind (an Edit for an edit); the window's state moves with it.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, Wnd* parent);

protected:
    virtual int OnCreate(CREATESTRUCTW* create);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnTimer(UINT_PTR id);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCopyData(HWND from, COPYDATASTRUCT* data);
    virtual void OnClose();
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnSize(UINT type, int width, int height);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(HDC dc);
    virtual void OnSetFocus(HWND lostFocus);
    virtual void OnKillFocus(HWND gainsFocus);
    virtual void OnEnable(BOOL enabled);
    virtual void OnActivate(UINT state, HWND other, BOOL minimized);
    virtual int OnMouseActivate(HWND topLevel, UINT hitTest, UINT message);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnMouseLeave();
    virtual void OnMouseHover(UINT flags, POINT point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT character, UINT repeat, UINT flags);
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual UINT OnGetDlgCode();
    virtual void OnCaptureChanged(HWND gainsCapture);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    // Owner-drawn controls draw here; the parent reflects WM_DRAWITEM to the control.
    virtual void DrawItem(DRAWITEMSTRUCT* item);

    // A window class whose widget is a line edit (input methods, selection, caret).
    virtual bool UsesLineEditWidget() const { return false; }
    // The window class's own set-up once the window and its widget exist, before
    // WM_CREATE (an edit's echo mode and limit).
    virtual void InitializeClassWindow() {}
    // Subclassing: the class's own state of the window (a button's check, an edit's
    // limit) moves from the object that served it before.
    virtual void TakeClassState(Wnd& /*previous*/) {}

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
    bool m_destroying = false;
    detail::HostWidget* m_host = nullptr;              // the Qt widget, GUI-thread windows only
    POINT m_reportedOrigin{INT32_MIN, INT32_MIN};      // last WM_MOVE, so Qt's echo is not sent twice
    SIZE m_reportedSize{-1, -1};                       // last WM_SIZE
    HFONT m_font = nullptr;
};

// Destroys the window (when the object has one) and deletes the object, which was made
// with new: at once when no handler of it or of its child windows runs on this thread,
// else as soon as the last of them (a message, a pre-translation, its own modal loop) has
// returned. So a window may be closed and deleted from its own handler, or while it runs a
// modal loop, without anything running on freed memory. The window's thread only.
void DestroyAndDelete(Wnd* wnd);

}  // namespace kvwin
