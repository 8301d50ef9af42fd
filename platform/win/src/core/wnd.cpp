/*
 * Turns window messages into calls to overridable handlers and supplies the default behaviour
 * behind them. WindowProc unpacks the parameters and picks the handler; most base handlers call
 * Default(), which fetches the running message from the thread context and hands it to
 * DefWindowProc. Creation and destruction go to the lifecycle functions, which send their own
 * messages back through the same path. Sends, posts and timers go to the flat functions with this
 * object's handle, which is null before creation and after destruction.
 */
#include "kvwin/wnd.h"

#include <algorithm>
#include <wchar.h>

#include "bridge/mouse_tracking.h"
#include "bridge/window_text.h"
#include "core/dispatcher.h"
#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/window_lifecycle.h"
#include "core/wnd_access.h"
#include "kvwin/control_codes.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

using detail::ThreadContext;

namespace {

// Both halves are read as signed 16-bit values, since a captured mouse can be left of or above the
// window: 0xFFFB0003 gives x 3 and y -5.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

Wnd::Wnd() = default;

// The derived parts are already gone here, so WM_DESTROY and WM_NCDESTROY sent from this point
// reach the base handlers, not a derived class's overrides. A class that needs its own handlers to
// run must destroy the window before its destructor ends.
Wnd::~Wnd() {
    // Null when the window was never made or has already been destroyed, because unregistering
    // clears the handle.
    const HWND hwnd = GetSafeHwnd();
    if (!hwnd) return;
    // DestroyWindowOf refuses calls from other threads, so the direct call is possible only on the
    // window's own.
    if (m_thread && m_thread->IsCurrentThread()) {
        detail::DestroyWindowOf(*this);
        return;
    }
    // An object deleted on another thread: its window is destroyed on its own thread,
    // which must not find the object after this; the deleting thread waits for that.
    CallOnWindowThread(hwnd, [this] { detail::DestroyWindowOf(*this); });
}

// Finds only windows of the calling thread; another thread's window or a remote proxy gives null,
// even if the handle is valid.
Wnd* Wnd::FromHandle(HWND hwnd) {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    return context && hwnd ? context->FindWindowObject(hwnd) : nullptr;
}

// Fails if the object already has a window, or if WS_CHILD is set and the parent does not belong
// to this thread. When OnCreate returns -1 the whole destruction sequence runs before FALSE comes
// back, including PostNcDestroy, so an object that deletes itself there must not be touched after
// a failure.
BOOL Wnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                   int width, int height, HWND parent, UINT id, void* createParam) {
    return detail::CreateWindowFor(
        *this, detail::CreateParams{exStyle, className, windowName, style, x, y, width, height, parent, id, createParam});
}

// HWND_MESSAGE as parent means no widget is made. The window still receives WM_CREATE, then
// WM_SIZE with 0 by 0 and WM_MOVE to 0, 0.
BOOL Wnd::CreateMessageWindow(const wchar_t* className, const wchar_t* windowName) {
    return CreateEx(0, className, windowName, 0, 0, 0, 0, 0, HWND_MESSAGE);
}

// FALSE without a window or on a foreign thread; TRUE at once if destruction is already under way.
// PostNcDestroy may have deleted the object by the time this returns.
BOOL Wnd::DestroyWindow() { return detail::DestroyWindowOf(*this); }

// Handlers without a result answer 0; the others pass their result to the sender. The casts must
// match what the sender packed for that message, because nothing here checks the pointers.
LRESULT Wnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // A result of -1 makes CreateWindowFor destroy the window again.
        return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_COMMAND:
        // A nonzero result means handled; only otherwise does the default run.
        return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam));
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_SIZE:
        // Sizes are unsigned halves while WM_MOVE takes signed ones: a low word of 0xFFF6 is a
        // width of 65526 here, but an x of -10 there.
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        return 0;
    case WM_ACTIVATE:
        // The state is in the low word and the minimized flag in the high word, so wParam is split
        // around the other window's handle.
        OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(reinterpret_cast<HWND>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
                               HIWORD(static_cast<DWORD_PTR>(lParam)));
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_MOUSEHOVER:
        OnMouseHover(static_cast<UINT>(wParam), PointOf(lParam));
        return 0;
    case WM_KEYDOWN:
        // The low word is the repeat count and the high word the flags: 0x001E0001 gives a repeat
        // of 1 and flags of 0x001E.
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_SYSCOMMAND:
        // The id is passed on unmasked; an override that compares it with an SC_ value must clear
        // the low four bits first, as DefWindowProc does.
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_GETDLGCODE:
        return OnGetDlgCode();
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_DRAWITEM: {
        // Reflected to the control, which draws itself.
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // The control must have an object on this thread; a null item or an unknown handle falls
        // to the default, which answers 0.
        if (Wnd* control = item ? FromHandle(item->hwndItem) : nullptr) {
            control->DrawItem(item);
            return TRUE;
        }
        return DefWindowProc(message, wParam, lParam);
    }
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

// Reached directly from WindowProc for messages without a handler, and through Default() from the
// handlers.
LRESULT Wnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = GetSafeHwnd();
    switch (message) {
    case WM_CLOSE:
        // The object may be deleted during this call, so no member may be used between it and the
        // return.
        DestroyWindow();
        return 0;
    case WM_SETTEXT:
        detail::StoreWindowText(*this, reinterpret_cast<const wchar_t*>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        // Besides having no room for a terminator, a size of 0 would wrap to a huge number in the
        // subtraction below.
        if (!buffer || wParam == 0) return 0;
        const std::wstring text = detail::StoredWindowText(*this);
        // wParam counts characters including the terminator: "Hello" with 4 copies "Hel" and
        // returns 3.
        const size_t length = std::min<size_t>(text.size(), static_cast<size_t>(wParam) - 1);
        wmemcpy(buffer, text.data(), length);
        buffer[length] = 0;
        return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(detail::StoredWindowText(*this).size());
    case WM_SYSCOMMAND:
        // The low four bits are reserved for the system and must be cleared before comparing:
        // 0xF063 becomes 0xF060, which is SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message rather than destroying directly, so that an OnClose override can
            // keep the window open.
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            ::ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ::ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ::ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (static_cast<LRESULT>(wParam) == HTCAPTION) detail::StartCaptionDrag(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        // A child lets its parent decide first.
        if ((m_style & WS_CHILD) && m_parent) {
            // A parent that is itself a child asks its own parent in the same way, so the question
            // climbs to the top. Only an answer of 0 leaves the decision here.
            const LRESULT parentAnswer = ::SendMessage(m_parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (parentAnswer) return parentAnswer;
        }
        return MA_ACTIVATE;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ACTIVATE:
        // An activated window takes the keyboard focus itself.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !::IsIconic(hwnd)) ::SetFocus(hwnd);
        return 0;
    case WM_SETFONT:
        // Only the handle is stored, for WM_GETFONT to return; the low word of lParam says whether
        // to redraw.
        m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<DWORD_PTR>(lParam))) ::InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    default:
        // For WM_CREATE this 0 lets creation go on, since only -1 stops it.
        return 0;
    }
}

BOOL Wnd::PreTranslateMessage(MSG* /*message*/) { return FALSE; }

// Works only inside a handler running for this window. If the innermost message belongs to another
// window, or this one has lost its handle meanwhile, the result is 0 and nothing runs.
LRESULT Wnd::Default() {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    const detail::CurrentMessage* current = context ? context->Message() : nullptr;
    if (!current || current->hwnd != GetSafeHwnd()) return 0;
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

// The leading :: is needed here and in the wrappers below, because the member names hide the flat
// functions.
LRESULT Wnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(GetSafeHwnd(), message, wParam, lParam);
}

BOOL Wnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(GetSafeHwnd(), message, wParam, lParam);
}

// Must be called on the window's own thread; elsewhere the flat function does not find the window
// and returns 0.
UINT_PTR Wnd::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(GetSafeHwnd(), id, elapseMs); }

BOOL Wnd::KillTimer(UINT_PTR id) { return ::KillTimer(GetSafeHwnd(), id); }

// The base handlers ignore their arguments, because Default() uses the message as it arrived. An
// override that passes changed values to its base version therefore does not change the default
// handling.
int Wnd::OnCreate(CREATESTRUCTW* /*create*/) { return static_cast<int>(Default()); }
void Wnd::OnDestroy() { Default(); }
void Wnd::OnNcDestroy() { Default(); }
void Wnd::OnTimer(UINT_PTR /*id*/) { Default(); }
// Does not call Default(), since WindowProc already runs DefWindowProc after a FALSE; doing both
// would run the default twice.
BOOL Wnd::OnCommand(WPARAM /*wParam*/, LPARAM /*lParam*/) { return FALSE; }
BOOL Wnd::OnCopyData(HWND /*from*/, COPYDATASTRUCT* /*data*/) { return static_cast<BOOL>(Default()); }
// The default destroys the window, so an override that leaves out the base call keeps it open.
void Wnd::OnClose() { Default(); }
void Wnd::OnShowWindow(BOOL /*show*/, UINT /*status*/) { Default(); }
void Wnd::OnSize(UINT /*type*/, int /*width*/, int /*height*/) { Default(); }
void Wnd::OnMove(int /*x*/, int /*y*/) { Default(); }
void Wnd::OnPaint() { Default(); }
BOOL Wnd::OnEraseBkgnd(HDC /*dc*/) { return static_cast<BOOL>(Default()); }
void Wnd::OnSetFocus(HWND /*lostFocus*/) { Default(); }
void Wnd::OnKillFocus(HWND /*gainsFocus*/) { Default(); }
void Wnd::OnEnable(BOOL /*enabled*/) { Default(); }
// The base call is what gives an activated window the keyboard focus; an override without it must
// set the focus itself.
void Wnd::OnActivate(UINT /*state*/, HWND /*other*/, BOOL /*minimized*/) { Default(); }
int Wnd::OnMouseActivate(HWND /*topLevel*/, UINT /*hitTest*/, UINT /*message*/) { return static_cast<int>(Default()); }
void Wnd::OnMouseMove(UINT /*flags*/, POINT /*point*/) { Default(); }
void Wnd::OnLButtonDown(UINT /*flags*/, POINT /*point*/) { Default(); }
void Wnd::OnLButtonUp(UINT /*flags*/, POINT /*point*/) { Default(); }
void Wnd::OnLButtonDblClk(UINT /*flags*/, POINT /*point*/) { Default(); }
void Wnd::OnRButtonDown(UINT /*flags*/, POINT /*point*/) { Default(); }
void Wnd::OnRButtonUp(UINT /*flags*/, POINT /*point*/) { Default(); }
void Wnd::OnMouseLeave() { Default(); }
void Wnd::OnMouseHover(UINT /*flags*/, POINT /*point*/) { Default(); }
void Wnd::OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
void Wnd::OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
void Wnd::OnChar(UINT /*character*/, UINT /*repeat*/, UINT /*flags*/) { Default(); }
// Closing, minimizing, maximizing and restoring happen in the default, so an override must pass on
// the commands it does not handle.
void Wnd::OnSysCommand(UINT /*id*/, LPARAM /*lParam*/) { Default(); }
UINT Wnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void Wnd::OnCaptureChanged(HWND /*gainsCapture*/) { Default(); }
void Wnd::OnGetMinMaxInfo(MINMAXINFO* /*info*/) { Default(); }
// Called on the control when its parent gets WM_DRAWITEM. The parent answers TRUE even if this
// empty version ran, so a control that draws itself has to override it.
void Wnd::DrawItem(DRAWITEMSTRUCT* /*item*/) {}

}  // namespace kvwin
