// The edit class's procedure on a Qt line edit. Characters arrive as WM_CHAR and are
// typed here, so the limit, ES_NUMBER and the case styles hold for typing, pasting and
// input methods alike; navigation keys and the mouse go to the line edit's own handlers.
#include "kvwin/edit.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <climits>
#include <wctype.h>

#include "bridge/paint_bridge.h"
#include "bridge/widget_host.h"
#include "bridge/window_text.h"
#include "input/key_map.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

namespace {

// Windows edit messages are carried out on a QLineEdit found through the window's host widget.
// Edit::DefWindowProc saves the text before each message; after input that may alter it,
// NotifyIfChanged compares, stores the new text with the window and tells the parent. Typed
// characters pass through TypeCharacter, and those, pastes and EM_REPLACESEL all end in
// InsertWithinLimit, where m_limit is applied. Mouse, focus, paint and caret keys are turned into
// Qt events and handed to the host's Base handlers.
std::wstring ToWide(const QString& text) { return text.toStdWString(); }

// A null pointer gives an empty string, so WM_SETTEXT and EM_REPLACESEL accept a null lParam here.
QString ToQString(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

// GetKeyState sets the high bit while a key is down, which makes the result negative; testing for
// non-zero would also catch the toggle bit.
Qt::KeyboardModifiers KeyModifiers() {
    Qt::KeyboardModifiers modifiers;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= Qt::ControlModifier;
    return modifiers;
}

Qt::MouseButtons MouseButtons(WPARAM flags) {
    Qt::MouseButtons buttons;
    if (flags & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (flags & MK_RBUTTON) buttons |= Qt::RightButton;
    if (flags & MK_MBUTTON) buttons |= Qt::MiddleButton;
    return buttons;
}

}  // namespace

BOOL Edit::Create(DWORD style, const RECT& rect, Wnd* parent, UINT id) {
    return CreateEx(0, L"Edit", L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr, id);
}

// Looked up at each use rather than kept, and null when the window has no host or the host holds
// another kind of widget. Callers have to test it.
QLineEdit* Edit::LineEdit() const {
    detail::HostWidget* host = detail::HostOf(GetSafeHwnd());
    return host ? dynamic_cast<QLineEdit*>(host->Widget()) : nullptr;
}

// Brings a line edit into line with the window: the style bits set its look and behaviour, and the
// text stored with the window fills it. ES_CENTER wins over ES_RIGHT when both are set. No change
// is notified.
void Edit::InitializeClassWindow() {
    QLineEdit* edit = LineEdit();
    if (!edit) return;
    const DWORD style = GetStyle();
    edit->setFrame((style & WS_BORDER) != 0);
    edit->setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    edit->setReadOnly((style & ES_READONLY) != 0);
    // The limit is the window's (m_limit), checked where text goes in; Qt must not cut.
    edit->setMaxLength(INT_MAX);
    // Qt would insert dropped text by itself, past InsertWithinLimit and the notices, so dropping
    // and dragging are turned off.
    edit->setAcceptDrops(false);
    edit->setDragEnabled(false);
    edit->setText(ToQString(detail::StoredWindowText(*this).c_str()));
}

// The limit and the password character live in this object and not in the style or the stored
// text, so they are copied from the previous edit.
void Edit::TakeClassState(Wnd& previous) {
    if (auto* edit = dynamic_cast<Edit*>(&previous)) {
        m_limit = edit->m_limit;
        m_passwordChar = edit->m_passwordChar;
    }
}

void Edit::GetSel(int& start, int& end) const {
    DWORD first = 0;
    DWORD last = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

void Edit::SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
void Edit::ReplaceSel(const wchar_t* text) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text)); }
void Edit::SetLimitText(UINT limit) { SendMessage(EM_LIMITTEXT, limit); }
UINT Edit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
wchar_t Edit::GetPasswordChar() const { return static_cast<wchar_t>(SendMessage(EM_GETPASSWORDCHAR)); }
void Edit::SetPasswordChar(wchar_t character) { SendMessage(EM_SETPASSWORDCHAR, static_cast<WPARAM>(character)); }
void Edit::SetReadOnly(BOOL readOnly) { SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)); }

// The message returns the character index in the low word and the line in the high word, which is
// dropped.
int Edit::CharFromPos(POINT point) const {
    return LOWORD(static_cast<DWORD_PTR>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y))));
}

void Edit::Notify(WORD code) {
    if (HWND parent = ::GetParent(GetSafeHwnd())) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
    }
}

// Does nothing when the text is the same as before, so caret moves and refused characters send no
// notices. The stored text is updated first, so a parent that reads it in EN_UPDATE or EN_CHANGE
// finds the new one. The base class is named outright because sending WM_SETTEXT would come back
// to this class's own case.
void Edit::NotifyIfChanged(const std::wstring& before) {
    QLineEdit* edit = LineEdit();
    if (!edit) return;
    const std::wstring after = ToWide(edit->text());
    if (after == before) return;
    // Other threads read the text from the handle's record.
    Wnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(after.c_str()));
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
}

// The selection is about to be replaced, so its length counts as room. With a limit of 10, 8
// characters and 3 of them selected, room is 10 - (8 - 3) = 5; a text of 7 is cut to 5 and
// EN_MAXTEXT is sent. Room falls below zero when WM_SETTEXT has put in more than the limit, and
// nothing is added then. The caller must have made sure that there is a line edit.
void Edit::InsertWithinLimit(QString text) {
    QLineEdit* edit = LineEdit();
    const qsizetype room = static_cast<qsizetype>(m_limit) - (edit->text().size() - edit->selectedText().size());
    if (text.size() > room) {
        text = text.left(std::max<qsizetype>(room, 0));
        Notify(EN_MAXTEXT);
    }
    edit->insert(text);
}

// Returns true when the character was acted on or is one of the editing codes, which are used up
// even if read-only keeps them from changing anything. Select all and copy work in a read-only
// edit as well.
bool Edit::TypeCharacter(wchar_t character) {
    QLineEdit* edit = LineEdit();
    if (!edit) return false;
    const bool readOnly = edit->isReadOnly();
    switch (character) {
    case 0x08:   // Backspace
        if (!readOnly) edit->backspace();
        return true;
    case 0x01:   // Ctrl+A
        edit->selectAll();
        return true;
    case 0x03:   // Ctrl+C
        edit->copy();
        return true;
    case 0x16:   // Ctrl+V
        // Sent as a message so that pasted text takes the WM_PASTE path with its first-line rule
        // and limit, rather than QLineEdit's own paste.
        if (!readOnly) SendMessage(WM_PASTE);
        return true;
    case 0x18:   // Ctrl+X
        if (!readOnly) edit->cut();
        return true;
    case 0x1A:   // Ctrl+Z
        if (!readOnly) edit->undo();
        return true;
    default:
        break;
    }
    // Other control codes, such as Tab (0x09) and Enter (0x0D), add no text.
    if (character < 0x20 || character == 0x7F || readOnly) return false;
    const DWORD style = GetStyle();
    // The styles are read at the time of typing, so a later style change takes effect with the
    // next character.
    if ((style & ES_NUMBER) && !iswdigit(static_cast<wint_t>(character))) return false;
    if (style & ES_UPPERCASE) character = static_cast<wchar_t>(towupper(static_cast<wint_t>(character)));
    if (style & ES_LOWERCASE) character = static_cast<wchar_t>(towlower(static_cast<wint_t>(character)));
    InsertWithinLimit(QString::fromWCharArray(&character, 1));
    return true;
}

LRESULT Edit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QLineEdit* edit = LineEdit();
    detail::HostWidget* host = detail::HostOf(GetSafeHwnd());
    // Without a line edit the base class handles the message, so the cases below can use both
    // pointers untested.
    if (!edit || !host) return Wnd::DefWindowProc(message, wParam, lParam);
    // Taken before anything is changed: it is what NotifyIfChanged compares with, and it also
    // answers WM_GETTEXT and WM_GETTEXTLENGTH.
    const std::wstring before = ToWide(edit->text());
    switch (message) {
    case WM_CHAR:
        TypeCharacter(static_cast<wchar_t>(wParam));
        NotifyIfChanged(before);
        return 0;
    case WM_KEYDOWN: {
        switch (wParam) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END: {
            // The line edit moves the caret itself, and the Shift and Ctrl states passed along let
            // it extend the selection or go by words. Keys that make text are not passed on, since
            // they come again as WM_CHAR and would be typed twice.
            QKeyEvent key(QEvent::KeyPress, detail::QtKeyFromVirtualKey(static_cast<UINT>(wParam)), KeyModifiers());
            host->BaseKeyPress(&key);
            break;
        }
        case VK_DELETE:
            // Shift+Delete cuts, and below Ctrl+Insert copies and Shift+Insert pastes, the older
            // forms of Ctrl+X, Ctrl+C and Ctrl+V.
            if (GetKeyState(VK_SHIFT) < 0) {
                SendMessage(WM_CUT);
            } else if (!edit->isReadOnly()) {
                edit->del();
            }
            break;
        case VK_INSERT:
            if (GetKeyState(VK_CONTROL) < 0) SendMessage(WM_COPY);
            if (GetKeyState(VK_SHIFT) < 0) SendMessage(WM_PASTE);
            break;
        default:
            break;
        }
        NotifyIfChanged(before);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        const QPoint local(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        const QEvent::Type type = message == WM_LBUTTONDOWN     ? QEvent::MouseButtonPress
                                  : message == WM_LBUTTONDBLCLK ? QEvent::MouseButtonDblClick
                                  : message == WM_MOUSEMOVE     ? QEvent::MouseMove
                                                                : QEvent::MouseButtonRelease;
        // A move matters just while the left button is down, when it drags the selection.
        if (type == QEvent::MouseMove && !(wParam & MK_LBUTTON)) return 0;
        // Focus is taken before the press is passed on, so the focus handling is over when the
        // press places the caret.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && ::GetFocus() != GetSafeHwnd()) {
            SetFocus();
        }
        // Qt gives a move event no button of its own; the buttons held come in the separate set
        // made from wParam.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        Qt::KeyboardModifiers modifiers;
        if (wParam & MK_SHIFT) modifiers |= Qt::ShiftModifier;
        if (wParam & MK_CONTROL) modifiers |= Qt::ControlModifier;
        QMouseEvent mouse(type, QPointF(local), QPointF(edit->mapToGlobal(local)), button, MouseButtons(wParam), modifiers);
        if (type == QEvent::MouseButtonPress) host->BaseMousePress(&mouse);
        if (type == QEvent::MouseButtonDblClick) host->BaseMouseDoubleClick(&mouse);
        if (type == QEvent::MouseMove) host->BaseMouseMove(&mouse);
        if (type == QEvent::MouseButtonRelease) host->BaseMouseRelease(&mouse);
        return 0;
    }
    case WM_SETFOCUS: {
        // QLineEdit selects its whole text when focus comes by Tab or a shortcut. This reason
        // avoids that, so the caret and selection stay as they were.
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        host->BaseFocusIn(&focus);
        Notify(EN_SETFOCUS);
        return 0;
    }
    // QLineEdit clears its selection on losing focus unless the reason is a window change or a
    // pop-up, hence the reason given here.
    case WM_KILLFOCUS: {
        // The selection stays (Windows only hides it) until the edit has the focus again.
        QFocusEvent focus(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        host->BaseFocusOut(&focus);
        Notify(EN_KILLFOCUS);
        return 0;
    }
    // Qt allows one painter on a widget at a time, so the paint DC must be closed before
    // BasePaint. With no paint in progress there is no event to pass on, and nothing is drawn.
    case WM_PAINT:
        if (detail::PaintScope* scope = detail::ActivePaint(GetSafeHwnd())) {
            // The line edit opens its own painter on the widget.
            detail::ClosePaintDc(*scope);
            host->BasePaint(scope->event);
        }
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETTEXT:
        // Text set this way is not held to m_limit. It works on a read-only edit too, which bars
        // the user's changes and not the program's.
        edit->setText(ToQString(reinterpret_cast<const wchar_t*>(lParam)));
        Wnd::DefWindowProc(message, wParam, lParam);
        if (ToWide(edit->text()) != before) {
            Notify(EN_UPDATE);
            Notify(EN_CHANGE);
        }
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminating null. A buffer of 5 for "abcdefg" gets "abcd" and the
        // null, and 4 is returned.
        const size_t length = std::min<size_t>(before.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(before.data(), length, buffer);
        buffer[length] = 0;
        return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(before.size());
    case WM_SETFONT: {
        // The base handles the font first; the line edit's own font changes just when the handle
        // resolves to a Qt font.
        Wnd::DefWindowProc(message, wParam, lParam);
        QFont font;
        if (ResolveFont(reinterpret_cast<HFONT>(wParam), &font)) edit->setFont(font);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CUT:
        if (!edit->isReadOnly()) edit->cut();
        NotifyIfChanged(before);
        return 0;
    case WM_COPY:
        edit->copy();
        return 0;
    case WM_CLEAR:
        if (!edit->isReadOnly()) edit->del();
        NotifyIfChanged(before);
        return 0;
    case WM_PASTE: {
        if (edit->isReadOnly()) return 0;
        // A single-line edit takes the first line of what is pasted.
        const QString text = QGuiApplication::clipboard()->text();
        // For "one", a line feed and "two", lineEnd is 3 and "one" goes in. Without a line feed
        // the whole text is used.
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        InsertWithinLimit(lineEnd >= 0 ? text.left(lineEnd) : text);
        NotifyIfChanged(before);
        return 0;
    }
    case WM_UNDO:
    case EM_UNDO:
        if (!edit->isReadOnly()) edit->undo();
        NotifyIfChanged(before);
        return TRUE;
    case EM_CANUNDO:
        return edit->isUndoAvailable() ? TRUE : FALSE;
    case EM_GETSEL: {
        // With nothing selected both ends are the caret's position, as selectionStart would give
        // -1. The pointers receive full values, while the packed result holds 16 bits of each.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
    }
    case EM_SETSEL: {
        const int length = static_cast<int>(edit->text().size());
        // Narrowed to 32 bits with a sign, so -1 is recognised whether it came as 0xFFFFFFFF or
        // filled the whole WPARAM. A negative start drops the selection.
        const int start = static_cast<int>(static_cast<LONG>(wParam));
        if (start < 0) {
            edit->deselect();
            return 0;
        }
        int end = static_cast<int>(static_cast<LONG>(lParam));
        // An end of -1 means the end of the text, so 0 and -1 select everything. Later, a start of
        // 5 and an end of 2 become setSelection(5, -3), which leaves the caret at 2.
        if (end < 0 || end > length) end = length;
        const int from = std::min(start, length);
        // The caret ends where the second position says, even before the first.
        edit->setSelection(from, end - from);
        if (end == from) edit->setCursorPosition(from);
        return 0;
    }
    case EM_REPLACESEL:
        if (edit->isReadOnly()) return 0;
        InsertWithinLimit(ToQString(reinterpret_cast<const wchar_t*>(lParam)));
        NotifyIfChanged(before);
        return 0;
    case EM_LIMITTEXT:
        // Zero stands for the large limit 0x7FFFFFFE and not for no room. Text already in the edit
        // isn't shortened by a lower limit.
        m_limit = wParam ? static_cast<UINT>(wParam) : 0x7FFFFFFEu;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(m_limit);
    case EM_SETPASSWORDCHAR:
        // The character is kept to be given back by EM_GETPASSWORDCHAR; hiding the text is left to
        // the line edit's Password mode. A zero shows the text again.
        m_passwordChar = static_cast<wchar_t>(wParam);
        edit->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        ModifyStyle(wParam ? 0 : ES_PASSWORD, wParam ? ES_PASSWORD : 0);
        return 0;
    case EM_GETPASSWORDCHAR:
        return edit->echoMode() == QLineEdit::Password ? static_cast<LRESULT>(m_passwordChar) : 0;
    case EM_SETREADONLY:
        edit->setReadOnly(wParam != 0);
        // The style bit is kept in step with the widget, since InitializeClassWindow sets
        // read-only from the style. ModifyStyle takes the bits to remove first, then those to add.
        ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
        return TRUE;
    case EM_CHARFROMPOS: {
        const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The line number in the high word is 0, as there is one line.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(edit->cursorPositionAt(point)), 0));
    }
    default:
        return Wnd::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace kvwin

// Answers for the window with the focus, in that widget's own coordinates. When the focus isn't on
// a line edit it returns FALSE and leaves the point as it was.
BOOL GetCaretPos(POINT* point) {
    if (!point) return FALSE;
    kvwin::detail::HostWidget* host = kvwin::detail::HostOf(::GetFocus());
    if (!host || !dynamic_cast<QLineEdit*>(host->Widget())) return FALSE;
    const QRect caret = host->CaretRect();
    *point = POINT{caret.x(), caret.y()};
    return TRUE;
}
