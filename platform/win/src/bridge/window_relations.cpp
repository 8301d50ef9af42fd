// Relations between windows (children, owners, dialog items) and window text.
#include <QWidget>

#include <algorithm>
#include <wchar.h>

#include "bridge/widget_host.h"
#include "bridge/window_text.h"
#include "bridge/window_ops.h"
#include "core/handle_registry.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/styles.h"

using kvwin::Wnd;
using kvwin::detail::HandleRegistry;
using kvwin::detail::OnWindowThread;
using kvwin::detail::WindowRecord;
using kvwin::detail::WndAccess;

// Answers questions about how windows relate and what text they carry, drawing on two sources.
// Child lists, owners and dialog items come from the Wnd object, reached through OnWindowThread
// with a null handle as the fallback result. Parent walks, control ids and the text of another
// thread's window come from the WindowRecord in HandleRegistry. Text is set through WM_SETTEXT,
// and StoreWindowText writes it into that record, where the later reads find it.
HWND GetWindow(HWND hwnd, UINT relation) {
    return OnWindowThread(hwnd, HWND{}, [&](Wnd& wnd) -> HWND {
        if (relation == GW_OWNER) return WndAccess::Owner(wnd);
        if (relation == GW_CHILD) {
            const auto& children = WndAccess::Children(wnd);
            return children.empty() ? nullptr : children.front();
        }
        // The sibling relations are read from the parent's child list, so a window whose parent
        // has no Wnd object here gets null for all four of them.
        Wnd* parent = Wnd::FromHandle(WndAccess::Parent(wnd));
        if (!parent) return nullptr;
        const auto& siblings = WndAccess::Children(*parent);
        auto it = std::find(siblings.begin(), siblings.end(), hwnd);
        if (it == siblings.end()) return nullptr;
        switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            // The end test comes before the dereference: with children A, B, C, the next of B is C
            // and the next of C is null.
            return it + 1 == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : *(it - 1);
        default:
            return nullptr;
        }
    });
}

// Climbs from hwnd until it meets parent. The comparison is made on the parent found, not on the
// starting window, so a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    if (!parent || !hwnd) return FALSE;
    for (HWND current = hwnd;;) {
        HWND up = nullptr;
        if (!HandleRegistry::Instance().WithRecord(current, [&](const WindowRecord& record) {
                // Only WS_CHILD windows are followed upward; a popup ends the walk with FALSE
                // whatever its record holds as parent.
                if (record.style & WS_CHILD) up = record.parent;
            })) {
            return FALSE;
        }
        if (!up) return FALSE;
        if (up == parent) return TRUE;
        current = up;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    return OnWindowThread(dialog, HWND{}, [&](Wnd& wnd) -> HWND {
        for (HWND child : WndAccess::Children(wnd)) {
            // Only direct children are compared, and if two share an id the first in the list
            // wins.
            if (::GetDlgCtrlID(child) == id) return child;
        }
        return nullptr;
    });
}

int GetDlgCtrlID(HWND hwnd) {
    int id = 0;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) { id = static_cast<int>(record.id); });
    return id;
}

HWND GetDesktopWindow() { return kvwin::detail::DesktopHandle(); }

BOOL SetWindowText(HWND hwnd, const wchar_t* text) {
    return ::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, wchar_t* buffer, int count) {
    // This check also keeps count - 1 below from going negative.
    if (!buffer || count <= 0) return 0;
    if (Wnd::FromHandle(hwnd)) {
        return static_cast<int>(::SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
    }
    // Another thread's window: the text it last stored, without waiting for that thread.
    int length = 0;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) {
        // One place is kept for the terminator: a count of 4 and the title "Hello" copy "Hel" and
        // put the zero at index 3.
        length = static_cast<int>(std::min<size_t>(record.title.size(), static_cast<size_t>(count - 1)));
        wmemcpy(buffer, record.title.data(), static_cast<size_t>(length));
    });
    // With no record for the handle, length is still 0 and the caller gets an empty string.
    buffer[length] = 0;
    return length;
}

int GetWindowTextLength(HWND hwnd) {
    if (Wnd::FromHandle(hwnd)) return static_cast<int>(::SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    int length = 0;
    HandleRegistry::Instance().WithRecord(hwnd, [&](const WindowRecord& record) { length = static_cast<int>(record.title.size()); });
    return length;
}

namespace kvwin::detail {

// What the default window procedure does with WM_SETTEXT: the title of the handle, and
// of the widget for a top-level window.
void StoreWindowText(Wnd& wnd, const wchar_t* text) {
    const std::wstring title = text ? text : L"";
    HandleRegistry::Instance().Update(wnd.GetSafeHwnd(), [&](WindowRecord& record) { record.title = title; });
    if (HostWidget* host = WndAccess::Host(wnd)) {
        if (host->Widget()->isWindow()) host->Widget()->setWindowTitle(QString::fromWCharArray(title.data(), static_cast<qsizetype>(title.size())));
    }
}

std::wstring StoredWindowText(Wnd& wnd) {
    std::wstring title;
    HandleRegistry::Instance().WithRecord(wnd.GetSafeHwnd(), [&](const WindowRecord& record) { title = record.title; });
    return title;
}

}  // namespace kvwin::detail
