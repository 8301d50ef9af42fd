// Message boxes: a "#32770" window titled with the caption, with an icon, the text and a
// row of buttons, run modally on the GUI thread (or, for a thread that keeps its modal
// windows, as a message-only window on the caller's thread).
#include "kvwin/msgbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <errno.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/host_lifecycle.h"
#include "bridge/qt_convert.h"
#include "core/gui_thread_call.h"
#include "core/message_pump.h"
#include "karvo/text_codec.h"
#include "kvwin/controls.h"
#include "kvwin/dialog.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/modal.h"
#include "kvwin/paint.h"
#include "kvwin/window_api.h"

namespace {

using kvwin::detail::ToQString;

// Layout in pixels.
constexpr int kBoxMargin = 16;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
// Longer lines are wrapped at this width.
constexpr int kTextWidthCap = 420;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kBoxMinimumWidth = 220;

std::mutex g_titleLock;
std::wstring g_applicationTitle;   // guarded by g_titleLock; empty: the program's file name

std::wstring ApplicationTitle() {
    std::lock_guard<std::mutex> lock(g_titleLock);
    // Filled on first use and returned by value, so a later SetApplicationTitle cannot change the
    // string under a caller.
    if (g_applicationTitle.empty()) g_applicationTitle = karvo::Utf8ToWide(program_invocation_short_name);
    return g_applicationTitle;
}

// Only the first count ids are buttons; the rest of the array is zero filler.
struct BoxButtons {
    std::array<int, 3> ids;
    int count;
};

BoxButtons ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL:
        return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO:
        return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL:
        return {{IDRETRY, IDCANCEL, 0}, 2};
    default:
        return {{IDOK, 0, 0}, 1};
    }
}

// The buttons speak the desktop's language, as the system's own boxes do.
const wchar_t* ButtonLabel(int id) {
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    switch (id) {
    case IDOK:
        return chinese ? L"确定" : L"OK";
    case IDCANCEL:
        return chinese ? L"取消" : L"Cancel";
    case IDABORT:
        return chinese ? L"中止" : L"Abort";
    case IDRETRY:
        return chinese ? L"重试" : L"Retry";
    case IDIGNORE:
        return chinese ? L"忽略" : L"Ignore";
    case IDYES:
        return chinese ? L"是" : L"Yes";
    default:
        return chinese ? L"否" : L"No";
    }
}

// The default also answers for a type without an icon, so OnPaint checks MB_ICONMASK before it
// asks.
QStyle::StandardPixmap IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// Derives from Dialog for the keyboard handling, the default button and the background, but uses
// neither templates nor DoModal. Run and End are its own pair and keep their own m_ended, m_result
// and m_disabledOwner, apart from Dialog's, so the box must be closed through End and not through
// EndDialog.
class MessageBoxWindow : public kvwin::Dialog {
public:
    MessageBoxWindow(const wchar_t* text, const wchar_t* caption, UINT type)
        : m_text(text ? text : L""), m_caption(caption ? caption : L""), m_type(type), m_buttons(ButtonsOf(type)) {}

    // Shows the box modal to the owner and returns the pressed button's id (0: none).
    int Run(HWND owner);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    bool HasButton(int id) const {
        // Searching past count would find the filler: MB_OKCANCEL holds {IDOK, IDCANCEL, 0}, and
        // id 0 must not pass for a button.
        return std::find(m_buttons.ids.begin(), m_buttons.ids.begin() + m_buttons.count, id) !=
               m_buttons.ids.begin() + m_buttons.count;
    }
    // What Esc, IDCANCEL and WM_CLOSE mean: Cancel, OK for a box with OK alone, else nothing.
    int CancelAnswer() const {
        if (HasButton(IDCANCEL)) return IDCANCEL;
        // A Yes/No box gives 0 here, so neither Esc nor the close button ends it; the user has to
        // choose.
        return m_buttons.count == 1 ? IDOK : 0;
    }
    void MakeControls();
    void End(int id);

    std::wstring m_text;
    std::wstring m_caption;
    UINT m_type;
    BoxButtons m_buttons;
    kvwin::Static m_label;
    std::vector<std::unique_ptr<kvwin::Button>> m_buttonWindows;
    HWND m_disabledOwner = nullptr;
    bool m_ended = false;
    int m_result = 0;
};

// Lays the box out from its text, then sizes and centres it. With an icon, OK and Cancel, and text
// 100 by 20: the text starts at 60, the row is 176 wide, and the width is max(176, 208, 220) =
// 220. The buttons stand at top 64, the height is 106, and the label sits at 16 + (32 - 20) / 2 =
// 22.
void MessageBoxWindow::MakeControls() {
    const bool shown = kvwin::detail::IsGuiThread();
    const bool icon = (m_type & MB_ICONMASK) != 0;
    QRect textRect(0, 0, kTextWidthCap, 0);
    // The text is measured only on the GUI thread. Elsewhere the rectangle stays at the full width
    // cap and no height, which the remaining sums accept. The 10000 is merely ample height for
    // wrapped lines.
    if (shown) {
        textRect = QFontMetrics(QApplication::font())
                       .boundingRect(QRect(0, 0, kTextWidthCap, 10000), Qt::TextWordWrap | Qt::AlignLeft, ToQString(m_text));
    }
    const int textLeft = kBoxMargin + (icon ? kIconSize + kIconGap : 0);
    const int textHeight = std::max(textRect.height(), icon ? kIconSize : 0);
    const int rowWidth = m_buttons.count * kButtonWidth + (m_buttons.count - 1) * kButtonGap;
    const int width = std::max({textLeft + textRect.width() + kBoxMargin, rowWidth + 2 * kBoxMargin, kBoxMinimumWidth});
    const int buttonsTop = kBoxMargin + textHeight + kBoxMargin;
    const int height = buttonsTop + kButtonHeight + kBoxMargin;
    MoveWindow(0, 0, width, height, FALSE);

    // A short text stands level with the middle of the icon.
    const int labelTop = kBoxMargin + (textHeight - textRect.height()) / 2;
    const RECT labelRect{textLeft, labelTop, textLeft + textRect.width() + 1, labelTop + textRect.height()};
    m_label.Create(m_text.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, labelRect, this);
    // The default button field is shifted down to an index: MB_DEFBUTTON2 (0x100) gives 1. It is
    // capped at the last button, so MB_DEFBUTTON3 on a box with two buttons also gives 1.
    const int defaultIndex = std::min(static_cast<int>((m_type & MB_DEFMASK) >> 8), m_buttons.count - 1);
    // Centres the row: in a box 220 wide with two buttons, left is (220 - 176) / 2 = 22 and the
    // second button follows at 22 + 84 + 8 = 114.
    int left = (width - rowWidth) / 2;
    for (int i = 0; i < m_buttons.count; ++i) {
        auto button = std::make_unique<kvwin::Button>();
        // WS_GROUP on the first button alone makes the row one group, so the arrow keys circle
        // among the buttons and do not reach the label.
        const DWORD style = WS_VISIBLE | WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
        const RECT rect{left, buttonsTop, left + kButtonWidth, buttonsTop + kButtonHeight};
        button->Create(ButtonLabel(m_buttons.ids[i]), style, rect, this, static_cast<UINT>(m_buttons.ids[i]));
        m_buttonWindows.push_back(std::move(button));
        left += kButtonWidth + kButtonGap;
    }
    // Run gives the focus to the button with this id, so it must be set before the box is shown.
    SetDefID(static_cast<UINT>(m_buttons.ids[defaultIndex]));
    CenterWindow();
}

int MessageBoxWindow::Run(HWND owner) {
    DWORD exStyle = WS_EX_DLGMODALFRAME;
    if (m_type & (MB_TOPMOST | MB_SYSTEMMODAL)) exStyle |= WS_EX_TOPMOST;
    // Made hidden and with a provisional size; MakeControls computes the real one before the box
    // is shown.
    if (!CreateEx(exStyle, L"#32770", m_caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
                  kBoxMinimumWidth, 100, owner)) {
        return 0;
    }
    const HWND self = GetSafeHwnd();
    MakeControls();
    // As in Dialog::DoModal, an owner that is already disabled is not remembered, so closing the
    // box does not enable it.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_disabledOwner = owner;
    }
    // The box may have been ended while it was being set up; starting the loop then would wait for
    // an answer already given.
    if (!m_ended) {
        ShowWindow(SW_SHOW);
        if (m_type & MB_SETFOREGROUND) SetForegroundWindow();
        ::SetFocus(GetDlgItemHandle(static_cast<int>(GetDefID())));
        const int result = kvwin::RunModalLoop(self);
        // End has stored the button's id in m_result. A loop that ended without it supplies its
        // own result, and a negative one becomes 0, no button.
        if (!m_ended) m_result = result < 0 ? 0 : result;
    }
    if (m_disabledOwner) {
        ::EnableWindow(m_disabledOwner, TRUE);
        m_disabledOwner = nullptr;
    }
    if (owner && ::IsWindowVisible(owner)) ::SetActiveWindow(owner);
    DestroyWindow();
    return m_result;
}

void MessageBoxWindow::End(int id) {
    // The first answer counts. A second command arriving before Run has destroyed the window
    // changes nothing.
    if (m_ended || !GetSafeHwnd()) return;
    m_ended = true;
    m_result = id;
    // The owner is enabled before the box hides, so the activation goes back to it.
    if (m_disabledOwner) {
        ::EnableWindow(m_disabledOwner, TRUE);
        m_disabledOwner = nullptr;
    }
    ShowWindow(SW_HIDE);
    // Only ends the loop; Run destroys the window and returns m_result after it.
    kvwin::EndModalLoop(GetSafeHwnd(), id);
}

LRESULT MessageBoxWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Caught before Dialog's default handling, which would post an IDCANCEL command. A box without
    // a cancel answer swallows the message and stays open.
    if (message == WM_CLOSE) {
        if (const int answer = CancelAnswer()) End(answer);
        return 0;
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

BOOL MessageBoxWindow::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
    const int id = LOWORD(wParam);
    // Dialog::OnCommand is not called, so OnOK and OnCancel play no part and each button ends the
    // box with its own id. Esc arrives as IDCANCEL even if there is no such button; in a box with
    // OK alone it then answers IDOK.
    if (HasButton(id)) {
        End(id);
    } else if (id == IDCANCEL) {
        if (const int answer = CancelAnswer()) End(answer);
    }
    return TRUE;
}

void MessageBoxWindow::OnPaint() {
    PAINTSTRUCT paint;
    ::BeginPaint(GetSafeHwnd(), &paint);
    // There may be no painter to draw with; the icon is then skipped, but BeginPaint and EndPaint
    // still run as a pair.
    QPainter* painter = kvwin::CurrentPaintPainter(GetSafeHwnd());
    if (painter && (m_type & MB_ICONMASK)) {
        const QIcon icon = QApplication::style()->standardIcon(IconOf(m_type));
        painter->drawPixmap(kBoxMargin, kBoxMargin, icon.pixmap(kIconSize, kIconSize));
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

// Settles the owner on the thread that will show the box. A control passed as owner is replaced by
// its top-level window, since that is the one to be disabled.
int ShowBoxHere(HWND owner, bool mainWindowOwns, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (mainWindowOwns || (!owner && (type & MB_TASKMODAL))) {
        owner = kvwin::GetMainWindow();
    } else if (owner) {
        owner = kvwin::detail::TopLevelWindow(owner);
    }
    // Checked after both choices above, so a stale handle or a vanished main window gives a box
    // without an owner.
    if (owner && !::IsWindow(owner)) owner = nullptr;
    MessageBoxWindow box(text, caption, type);
    return box.Run(owner);
}

int ShowBox(HWND owner, bool mainWindowOwns, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (kvwin::detail::ModalRunsOnGuiThread()) {
        int result = 0;
        // The lambda holds references to the caller's arguments and to result, so this relies on
        // the call being finished when it returns. If it could not be made, the box runs on the
        // calling thread.
        if (kvwin::detail::CallOnGuiThread([&] { result = ShowBoxHere(owner, mainWindowOwns, text, caption, type); })) {
            return result;
        }
    }
    return ShowBoxHere(owner, mainWindowOwns, text, caption, type);
}

}  // namespace

int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return ShowBox(owner, false, text, caption, type);
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT /*helpId*/) {
    // A local copy keeps the caption alive for as long as the box is open, whatever
    // SetApplicationTitle does meanwhile.
    const std::wstring title = ApplicationTitle();
    return ShowBox(nullptr, true, text, title.c_str(), type);
}

namespace kvwin {

void SetApplicationTitle(const wchar_t* title) {
    std::lock_guard<std::mutex> lock(g_titleLock);
    // Null or an empty title brings back the program's file name at the next AfxMessageBox. Boxes
    // already open keep the caption they copied.
    g_applicationTitle = title ? title : L"";
}

}  // namespace kvwin
