/*
 * Turns three numeric cursor names into Qt cursor shapes and shows the chosen one on the top-level
 * window under the pointer. LoadCursor allocates nothing: the handle it returns is the number
 * itself, which SetCursor looks up again in the same table.
 */
#include "kvwin/cursor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "bridge/host_lifecycle.h"

namespace {

struct CursorShape {
    std::uintptr_t number;
    Qt::CursorShape shape;
};

constexpr CursorShape kShapes[] = {
    {32512, Qt::ArrowCursor},
    {32513, Qt::IBeamCursor},
    {32649, Qt::PointingHandCursor},
};

HCURSOR g_current = nullptr;   // GUI thread only

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const wchar_t* name) {
    if (instance != nullptr) return nullptr;
    const auto number = reinterpret_cast<std::uintptr_t>(name);
    for (const CursorShape& shape : kShapes) {
        if (shape.number == number) return reinterpret_cast<HCURSOR>(number);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    // On another thread nothing changes, and the caller gets the handle now in force.
    if (!kvwin::detail::IsGuiThread()) return g_current;
    const HCURSOR previous = g_current;
    g_current = cursor;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (under == nullptr) return previous;
    QWidget* window = under->window();
    const auto number = reinterpret_cast<std::uintptr_t>(cursor);
    // A null handle or one not in the table falls back to the arrow.
    Qt::CursorShape wanted = Qt::ArrowCursor;
    for (const CursorShape& shape : kShapes) {
        if (shape.number == number) wanted = shape.shape;
    }
    if (wanted == Qt::ArrowCursor) {
        // The arrow is shown by dropping the window's own cursor, not by setting one.
        window->unsetCursor();
    } else if (window->cursor().shape() != wanted) {
        window->setCursor(wanted);
    }
    return previous;
}
