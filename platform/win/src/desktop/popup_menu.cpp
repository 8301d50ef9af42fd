// TrackPopupMenu: the menu as a QMenu, shown by the GUI thread at the given point.
#include <QAction>
#include <QMenu>
#include <QPointer>

#include "core/gui_thread_call.h"
#include "desktop/menu_registry.h"
#include "kvwin/messages.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"

namespace {

void Fill(QMenu& menu, const std::vector<kvwin::detail::MenuItemView>& items) {
    for (const kvwin::detail::MenuItemView& item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        const QString text = QString::fromWCharArray(item.text.data(), static_cast<qsizetype>(item.text.size()));
        QAction* action;
        if (item.flags & MF_POPUP) {
            QMenu* submenu = menu.addMenu(text);
            Fill(*submenu, item.children);
            action = submenu->menuAction();
        } else {
            action = menu.addAction(text);
            action->setData(item.id);
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        if (item.isDefault) menu.setDefaultAction(action);
    }
}

// The chosen command id, 0 when the menu was dismissed.
UINT ShowOnGuiThread(const std::vector<kvwin::detail::MenuItemView>& items, UINT flags, int x, int y, HWND window) {
    // On the heap: the window may be destroyed while the menu is open (a close handled in
    // the menu's loop), and its widget then deletes the menu with its other children.
    QPointer<QMenu> menu = new QMenu(kvwin::WidgetOf(window));
    Fill(*menu, items);
    const QSize size = menu->sizeHint();
    QPoint at(x, y);
    if (flags & TPM_RIGHTALIGN) {
        at.rx() -= size.width();
    } else if (flags & TPM_CENTERALIGN) {
        at.rx() -= size.width() / 2;
    }
    if (flags & TPM_BOTTOMALIGN) {
        at.ry() -= size.height();
    } else if (flags & TPM_VCENTERALIGN) {
        at.ry() -= size.height() / 2;
    }
    const QAction* chosen = menu->exec(at);
    if (!menu) return 0;   // gone with its window: nothing was chosen
    const UINT id = chosen && chosen->data().isValid() ? chosen->data().toUInt() : 0;
    delete menu.data();
    return id;
}

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND window, const RECT* /*ignored*/) {
    const std::optional<std::vector<kvwin::detail::MenuItemView>> items = kvwin::detail::ViewOfMenu(menu);
    if (!items) return FALSE;
    UINT chosen = 0;
    const bool shown = kvwin::detail::CallOnGuiThread([&] { chosen = ShowOnGuiThread(*items, flags, x, y, window); });
    if (!shown) return FALSE;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen == 0) return FALSE;
    ::PostMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}
