// The static class's procedure: its text, aligned by its style, and the mouse passing
// through to the parent unless SS_NOTIFY asks for clicks.
#include "kvwin/static_control.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "kvwin/control_codes.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

// CreateEx takes a position and a size, so the rectangle's right and bottom are turned into width
// and height: {10, 20, 110, 40} gives a control of 100 by 20 at 10, 20. WS_CHILD is added whatever
// style the caller passes.
BOOL Static::Create(const wchar_t* text, DWORD style, const RECT& rect, Wnd* parent, UINT id) {
    return CreateEx(0, L"Static", text, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr, id);
}

LRESULT Static::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND self = GetSafeHwnd();
    const DWORD style = GetStyle();
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        ::BeginPaint(self, &paint);
        // Without a current painter nothing is drawn, but BeginPaint and EndPaint still run as a
        // pair.
        if (QPainter* painter = CurrentPaintPainter(self)) {
            QWidget* widget = dynamic_cast<QWidget*>(painter->device());
            QFont font = widget ? widget->font() : QApplication::font();
            ResolveFont(GetFont(), &font);
            painter->setFont(font);
            if (!IsWindowEnabled()) painter->setPen(QColor(0x6D, 0x6D, 0x6D));
            RECT client{};
            GetClientRect(&client);
            int flags = Qt::TextWordWrap;
            // The type is a value in the masked bits, not a set of flags, so it is compared whole;
            // types other than centre and right are drawn left-aligned.
            switch (style & SS_TYPEMASK) {
            case SS_CENTER:
                flags |= Qt::AlignHCenter;
                break;
            case SS_RIGHT:
                flags |= Qt::AlignRight;
                break;
            default:
                flags |= Qt::AlignLeft;
                break;
            }
            flags |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
            // Without SS_NOPREFIX an ampersand marks the next character.
            if (!(style & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
            const std::wstring text = GetWindowText();
            painter->drawText(QRect(0, 0, client.right, client.bottom), flags,
                              QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())));
        }
        ::EndPaint(self, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the erase as done without filling anything; WM_PAINT draws only the text.
        return TRUE;
    case WM_NCHITTEST:
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        // The parent gets the control's id in the low word and STN_CLICKED in the high word. This
        // is a send, so the parent's handler has finished before this case returns.
        if ((style & SS_NOTIFY) && ::GetParent(self)) {
            ::SendMessage(::GetParent(self), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), STN_CLICKED),
                          reinterpret_cast<LPARAM>(self));
        }
        return 0;
    case WM_SETTEXT: {
        // The base class handles the new text first, so the repaint requested next reads it
        // through GetWindowText.
        const LRESULT result = Wnd::DefWindowProc(message, wParam, lParam);
        ::InvalidateRect(self, nullptr, TRUE);
        return result;
    }
    case WM_ENABLE:
        ::InvalidateRect(self, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return Wnd::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace kvwin
