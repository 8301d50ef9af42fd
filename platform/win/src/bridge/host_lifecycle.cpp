#include "bridge/host_lifecycle.h"

#include <QApplication>
#include <QThread>
#include <QWindow>

#include <vector>

#include "bridge/layered_window.h"
#include "bridge/widget_host.h"
#include "core/thread_context.h"
#include "core/wnd_access.h"
#include "kvwin/styles.h"

namespace kvwin::detail {

namespace {

Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle) {
    Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    // Clicks pass through a layered window that is also transparent. Over everything, a
    // window manager's frame around it would take them (and the focus) all the same: such
    // an overlay is left unmanaged, where it stays above the other windows anyway.
    if ((exStyle & WS_EX_LAYERED) && (exStyle & WS_EX_TRANSPARENT)) {
        flags |= Qt::WindowTransparentForInput;
        if (exStyle & WS_EX_TOPMOST) flags |= Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
    }
    if (exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
}

bool IsTopLevel(const Wnd& wnd) { return !(const_cast<Wnd&>(wnd).GetStyle() & WS_CHILD); }

void PrepareWidget(QWidget* widget, bool lineEdit) {
    // Windows decides focus by its window procedures (a button focuses itself on a
    // click, the dialog manager moves it on Tab), never Qt's focus chain.
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setMouseTracking(true);
    // Only edits take composed text from input methods.
    widget->setAttribute(Qt::WA_InputMethodEnabled, lineEdit);
}

}  // namespace

bool IsGuiThread() {
    QCoreApplication* application = QCoreApplication::instance();
    return application && qobject_cast<QApplication*>(application) && QThread::currentThread() == application->thread();
}

void CreateHost(Wnd& wnd, int x, int y, int width, int height) {
    ThreadContext& context = *WndAccess::Thread(wnd);
    QWidget* parentWidget = nullptr;
    Qt::WindowFlags flags;
    if (!IsTopLevel(wnd)) {
        HostWidget* parentHost = HostOf(WndAccess::Parent(wnd));
        if (!parentHost) return;
        parentWidget = parentHost->Widget();
    } else {
        flags = TopLevelFlags(wnd.GetStyle(), wnd.GetExStyle());
    }
    (void)context;
    HostWidget* host;
    if (WndAccess::UsesLineEdit(wnd)) {
        host = new LineEditHost(wnd, parentWidget, flags);
    } else {
        host = new PlainHost(wnd, parentWidget, flags);
    }
    host->SetHandle(wnd.GetSafeHwnd());
    QWidget* widget = host->Widget();
    PrepareWidget(widget, WndAccess::UsesLineEdit(wnd));
    widget->setGeometry(x, y, width, height);
    // Hidden explicitly, so showing the parent does not show it; WS_VISIBLE shows it.
    widget->hide();
    WndAccess::Host(wnd) = host;
    ApplyLayeredStyle(wnd);
}

void ApplyStylesToHost(Wnd& wnd) {
    HostWidget* host = WndAccess::Host(wnd);
    if (!host || !IsTopLevel(wnd)) return;
    QWidget* widget = host->Widget();
    // A translucent background is chosen when the native window is made, so a change of
    // WS_EX_LAYERED after that makes the native window again (it flickers; the programs
    // set the style before the first show).
    const bool remake = ApplyLayeredStyle(wnd) && widget->testAttribute(Qt::WA_WState_Created);
    const Qt::WindowFlags flags = TopLevelFlags(wnd.GetStyle(), wnd.GetExStyle());
    if (widget->windowFlags() == flags && !remake) return;
    const bool visible = widget->isVisible();
    const QRect geometry = widget->geometry();
    if (remake) {
        widget->hide();
        host->ReleaseNativeWindow();
    }
    widget->setWindowFlags(flags);
    widget->setGeometry(geometry);
    if (visible) {
        PrepareTopLevelForShow(wnd);
        widget->show();
    }
    // The native window made again for the new flags takes the clicks of a window that
    // lets them through (measured on X: a topmost click-through overlay then blocked the
    // window under it) until its own window is told the flags once more.
    if ((flags & Qt::WindowTransparentForInput) && widget->windowHandle() != nullptr) {
        widget->windowHandle()->setFlags(flags & ~Qt::WindowTransparentForInput);
        widget->windowHandle()->setFlags(flags);
    }
}

void PrepareTopLevelForShow(Wnd& wnd) {
    HostWidget* host = WndAccess::Host(wnd);
    if (!host || !IsTopLevel(wnd)) return;
    QWidget* widget = host->Widget();
    HostWidget* ownerHost = HostOf(WndAccess::Owner(wnd));
    if (!ownerHost) return;
    // Owned windows stay above their owner. They are not Qt children: disabling the owner
    // for a modal loop must not disable the modal window itself.
    widget->winId();
    QWidget* ownerWidget = ownerHost->Widget()->window();
    ownerWidget->winId();
    if (widget->windowHandle() && ownerWidget->windowHandle()) {
        widget->windowHandle()->setTransientParent(ownerWidget->windowHandle());
    }
}

void ReleaseHost(Wnd& wnd) {
    HostWidget* host = WndAccess::Host(wnd);
    if (!host) return;
    WndAccess::Host(wnd) = nullptr;
    host->Detach();
    QWidget* widget = host->Widget();
    widget->hide();
    // The window may be destroyed from inside one of its own widget's events.
    widget->deleteLater();
}

void ReleaseAllHosts(ThreadContext& context) {
    std::vector<QWidget*> topLevels;
    for (const auto& [hwnd, wnd] : context.WindowsSnapshot()) {
        HostWidget* host = WndAccess::Host(*wnd);
        if (!host) continue;
        WndAccess::Host(*wnd) = nullptr;
        host->Detach();
        if (!host->Widget()->parentWidget()) topLevels.push_back(host->Widget());
    }
    // Child widgets go with their top-level widget.
    for (QWidget* widget : topLevels) delete widget;
}

}  // namespace kvwin::detail
