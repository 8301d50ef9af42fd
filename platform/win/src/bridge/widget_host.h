// The Qt widget behind a window of the GUI thread. Its events become the window's
// messages; the Qt base class's own handlers are what default processing calls.
#pragma once

#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <type_traits>

#include "kvwin/types.h"

class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

class LayeredSurface;

class HostWidget {
public:
    explicit HostWidget(Wnd& wnd) : m_wnd(&wnd) {}
    virtual ~HostWidget() = default;

    virtual QWidget* Widget() = 0;
    // The Qt base class's handlers, without our translation.
    virtual bool BaseEvent(QEvent* event) = 0;
    virtual void BasePaint(QPaintEvent* event) = 0;
    virtual void BaseKeyPress(QKeyEvent* event) = 0;
    virtual void BaseKeyRelease(QKeyEvent* event) = 0;
    virtual void BaseMousePress(QMouseEvent* event) = 0;
    virtual void BaseMouseRelease(QMouseEvent* event) = 0;
    virtual void BaseMouseMove(QMouseEvent* event) = 0;
    virtual void BaseMouseDoubleClick(QMouseEvent* event) = 0;
    virtual void BaseFocusIn(QFocusEvent* event) = 0;
    virtual void BaseFocusOut(QFocusEvent* event) = 0;
    virtual void BaseInputMethod(QInputMethodEvent* event) = 0;
    // A line edit's caret rectangle in its own coordinates; empty for other widgets.
    virtual QRect CaretRect() const = 0;
    // Gives up the native window (and the widget's backing store), made again when next
    // shown; a hidden widget's only way to change its translucency.
    virtual void ReleaseNativeWindow() = 0;

    Wnd* Window() const { return m_wnd; }
    HWND Handle() const { return m_handle; }
    void SetHandle(HWND hwnd) { m_handle = hwnd; }
    // The window is gone (or moved to another object): events only reach Qt's base.
    void Detach() { m_wnd = nullptr; }
    void Reattach(Wnd& wnd) { m_wnd = &wnd; }

    // Paint bookkeeping: what was invalidated through the window functions since the
    // last paint, and whether that asked for erasing.
    QRegion& Invalid() { return m_invalid; }
    bool& EraseRequested() { return m_eraseRequested; }
    bool& OnlyOwnInvalidation() { return m_onlyOwnInvalidation; }
    // Shown or resized since the last paint: the window is owed paint messages.
    void NotePaintDue() { m_paintDue = true; }

    // A layered top-level window's surface (null for every other window).
    const std::shared_ptr<LayeredSurface>& Layered() const { return m_layered; }
    void SetLayered(std::shared_ptr<LayeredSurface> surface) { m_layered = std::move(surface); }

protected:
    bool Translate(QEvent* event);
    void Paint(QPaintEvent* event);
    void Destroyed();

private:
    Wnd* m_wnd;
    HWND m_handle = nullptr;
    QRegion m_invalid;
    bool m_eraseRequested = true;
    bool m_onlyOwnInvalidation = false;
    bool m_paintDue = true;
    std::shared_ptr<LayeredSurface> m_layered;
};

template <class QtBase>
class WidgetHost final : public QtBase, public HostWidget {
public:
    WidgetHost(Wnd& wnd, QWidget* parent, Qt::WindowFlags flags) : QtBase(parent), HostWidget(wnd) {
        if (flags) QtBase::setWindowFlags(flags);
    }
    ~WidgetHost() override { Destroyed(); }

    QWidget* Widget() override { return this; }
    bool BaseEvent(QEvent* event) override { return QtBase::event(event); }
    void BasePaint(QPaintEvent* event) override { QtBase::paintEvent(event); }
    void BaseKeyPress(QKeyEvent* event) override { QtBase::keyPressEvent(event); }
    void BaseKeyRelease(QKeyEvent* event) override { QtBase::keyReleaseEvent(event); }
    void BaseMousePress(QMouseEvent* event) override { QtBase::mousePressEvent(event); }
    void BaseMouseRelease(QMouseEvent* event) override { QtBase::mouseReleaseEvent(event); }
    void BaseMouseMove(QMouseEvent* event) override { QtBase::mouseMoveEvent(event); }
    void BaseMouseDoubleClick(QMouseEvent* event) override { QtBase::mouseDoubleClickEvent(event); }
    void BaseFocusIn(QFocusEvent* event) override { QtBase::focusInEvent(event); }
    void BaseFocusOut(QFocusEvent* event) override { QtBase::focusOutEvent(event); }
    void BaseInputMethod(QInputMethodEvent* event) override { QtBase::inputMethodEvent(event); }
    QRect CaretRect() const override {
        if constexpr (std::is_base_of_v<QLineEdit, QtBase>) {
            return QtBase::cursorRect();
        } else {
            return QRect();
        }
    }
    void ReleaseNativeWindow() override {
        if (QtBase::testAttribute(Qt::WA_WState_Created)) QtBase::destroy();
    }

protected:
    bool event(QEvent* event) override { return Translate(event); }
    void paintEvent(QPaintEvent* event) override { Paint(event); }
};

using PlainHost = WidgetHost<QWidget>;
using LineEditHost = WidgetHost<QLineEdit>;

// The host of a window of this thread, or null (message-only windows, other threads).
HostWidget* HostOf(HWND hwnd);
HostWidget* HostOf(Wnd& wnd);
// The window whose host is the widget, walking up from a widget inside a host.
HWND HandleOfWidget(QWidget* widget);
// Raises a top-level widget, then the shown windows its window owns above it (and theirs
// above them): owned windows stay above their owner, also where no window manager keeps
// transient windows up.
void RaiseTopLevel(QWidget* topLevel);

}  // namespace kvwin::detail
