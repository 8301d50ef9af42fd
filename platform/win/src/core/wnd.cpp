#include "kvwin/wnd.h"

#include "core/dispatcher.h"
#include "core/handle_registry.h"
#include "core/message_pump.h"
#include "core/thread_context.h"
#include "core/window_lifecycle.h"
#include "core/wnd_access.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

using detail::ThreadContext;

Wnd::Wnd() = default;

Wnd::~Wnd() {
    if (!GetSafeHwnd()) return;
    if (m_thread && m_thread->IsCurrentThread()) {
        detail::DestroyWindowOf(*this);
    }
    // A window object must end on its window's thread; anywhere else it is only cut loose.
    if (GetSafeHwnd()) {
        detail::HandleRegistry::Instance().Remove(GetSafeHwnd());
        m_handle.store(nullptr, std::memory_order_release);
    }
}

Wnd* Wnd::FromHandle(HWND hwnd) {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    return context && hwnd ? context->FindWindowObject(hwnd) : nullptr;
}

BOOL Wnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                   int width, int height, HWND parent, UINT id, void* createParam) {
    return detail::CreateWindowFor(
        *this, detail::CreateParams{exStyle, className, windowName, style, x, y, width, height, parent, id, createParam});
}

BOOL Wnd::CreateMessageWindow(const wchar_t* className, const wchar_t* windowName) {
    return CreateEx(0, className, windowName, 0, 0, 0, 0, 0, HWND_MESSAGE);
}

BOOL Wnd::DestroyWindow() { return detail::DestroyWindowOf(*this); }

LRESULT Wnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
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
        return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam));
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT Wnd::DefWindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    default:
        return 0;
    }
}

BOOL Wnd::PreTranslateMessage(MSG* /*message*/) { return FALSE; }

LRESULT Wnd::Default() {
    ThreadContext* context = ThreadContext::CurrentIfAny();
    const detail::CurrentMessage* current = context ? context->Message() : nullptr;
    if (!current || current->hwnd != GetSafeHwnd()) return 0;
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

LRESULT Wnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(GetSafeHwnd(), message, wParam, lParam);
}

BOOL Wnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(GetSafeHwnd(), message, wParam, lParam);
}

UINT_PTR Wnd::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(GetSafeHwnd(), id, elapseMs); }

BOOL Wnd::KillTimer(UINT_PTR id) { return ::KillTimer(GetSafeHwnd(), id); }

int Wnd::OnCreate(CREATESTRUCTW* /*create*/) { return static_cast<int>(Default()); }
void Wnd::OnDestroy() { Default(); }
void Wnd::OnNcDestroy() { Default(); }
void Wnd::OnTimer(UINT_PTR /*id*/) { Default(); }
BOOL Wnd::OnCommand(WPARAM /*wParam*/, LPARAM /*lParam*/) { return FALSE; }
BOOL Wnd::OnCopyData(HWND /*from*/, COPYDATASTRUCT* /*data*/) { return static_cast<BOOL>(Default()); }
void Wnd::OnClose() { Default(); }
void Wnd::OnShowWindow(BOOL /*show*/, UINT /*status*/) { Default(); }

}  // namespace kvwin
