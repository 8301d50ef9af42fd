// The drop-down list's procedure: its rows and choice, the box it draws, and the list it
// opens below itself as a pop-up that holds the mouse until a row is taken or a press
// lands elsewhere.
#include "kvwin/combo_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cwctype>

#include "kvwin/control_codes.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/keys.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"

namespace kvwin {

namespace {

// Public members turn into CB_ messages sent to the box's own window, and ComboBox::DefWindowProc
// carries them out on m_rows and m_selected. Mouse and key input reaches the same two fields
// through ChooseByMember, which tells the parent of a change; the CB_ messages that change the
// choice do not send CBN_SELCHANGE. OpenList builds a ComboDropList that reads the box's rows
// directly through a reference, so the list must go before the box does. CloseList hides it, parks
// it in m_closedList and posts kDropClosedList, so the list is deleted after the handler that
// closed it has returned.
const QColor kComboFieldColor(0xFF, 0xFF, 0xFF);
const QColor kComboDisabledFieldColor(0xF0, 0xF0, 0xF0);
const QColor kComboFrameColor(0x7A, 0x7A, 0x7A);
const QColor kComboTextColor(0x00, 0x00, 0x00);
const QColor kComboDisabledTextColor(0x6D, 0x6D, 0x6D);
const QColor kComboHighlightColor(0x33, 0x99, 0xFF);
const QColor kComboHighlightTextColor(0xFF, 0xFF, 0xFF);
constexpr int kComboArrowWidth = 17;
constexpr int kComboTextIndent = 3;
constexpr int kComboPageRows = ComboBox::kVisibleRows;
// The box's own message: a closed list may be deleted now.
constexpr UINT kDropClosedList = 0x0400 + 0x3C0;

QString ComboQString(const std::wstring& text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Compares one wchar_t at a time after lowering both, so texts of different length never match and
// no character is folded into two.
bool ComboSameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    }
    return true;
}

// The size test comes first, since substr on a shorter text would return less than the prefix's
// length. For "Paris" and "pa", the first two characters "Pa" are compared without regard to case.
bool ComboBeginsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && ComboSameText(text.substr(0, prefix.size()), prefix);
}

QFont ComboFontOf(const Wnd& window) {
    QFont font = QApplication::font();
    ResolveFont(window.GetFont(), &font);
    return font;
}

}  // namespace

// The open list: rows of the box's font, the chosen row lit, scrolled to keep it in view.
class ComboDropList : public Wnd {
public:
    // Keeps a reference to the box, not a copy of its rows, so rows changed while the list is open
    // show at its next paint.
    explicit ComboDropList(ComboBox& box) : m_box(box) {}
    // The window is destroyed here, while this class's DefWindowProc override is still in force;
    // in the base destructor a virtual call would no longer reach it.
    ~ComboDropList() override { DestroyWindow(); }

    // Returns false when the window can't be created, and OpenList then drops the object. The
    // window comes first, because ScrollIntoView measures its client area.
    bool Open() {
        RECT boxRect{};
        m_box.GetWindowRect(&boxRect);
        // An empty box still gets a list one row high, and a long one stops at kVisibleRows. With
        // 3 rows of 18 pixels the height below comes to 3 * 18 + 2 = 56, the 2 being the frame's
        // line above and below.
        const int rows = std::clamp(static_cast<int>(m_box.m_rows.size()), 1, ComboBox::kVisibleRows);
        const int height = rows * m_box.RowHeight() + 2;
        const Wnd* top = m_box.GetTopLevelParent();
        // The list hangs from the box's lower edge at the box's width, owned by the top-level
        // window. WS_EX_NOACTIVATE here and SW_SHOWNOACTIVATE below leave the focus with the box:
        // it goes on getting the keys, and its WM_KILLFOCUS, which closes the list, isn't set off
        // by opening it.
        if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"ComboLBox", L"", WS_POPUP | WS_BORDER,
                      boxRect.left, boxRect.bottom, boxRect.right - boxRect.left, height,
                      top != nullptr ? top->GetSafeHwnd() : nullptr)) {
            return false;
        }
        m_hovered = m_box.m_selected;
        ScrollIntoView(m_hovered);
        ShowWindow(SW_SHOWNOACTIVATE);
        // With the capture, a press outside the list is delivered here too. RowAt gives -1 for it
        // and the list closes as cancelled. That holds for a press on the box itself, which
        // therefore closes the list and does not reach the box's own toggle.
        SetCapture();
        return true;
    }

    // Called by the box when its choice changes from the keyboard or CB_SETCURSEL. A row of -1
    // puts the light out and leaves the scroll position alone.
    void Follow(int row) {
        m_hovered = row;
        ScrollIntoView(row);
        Invalidate();
    }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        // Paint fills the whole client area, so erasing first would just add flicker.
        case WM_ERASEBKGND:
            return TRUE;
        case WM_MOUSEMOVE: {
            const int row = RowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // Moving off the rows keeps the last lit row. Hovering moves the light alone;
            // m_selected changes on a press.
            if (row >= 0 && row != m_hovered) {
                m_hovered = row;
                Invalidate();
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            const int row = RowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // The parent hears of the choice and may do anything, the box's end included:
            // nothing of this object is touched after it.
            ComboBox* box = &m_box;
            // Taken before the choice is made, because afterwards the box can't be asked for its
            // handle if the parent's handler has ended it.
            const HWND boxWindow = box->GetSafeHwnd();
            if (row >= 0) box->ChooseByMember(row);
            // A press on a row closes the list as taken, and one anywhere else closes it as
            // cancelled. The parent thus hears CBN_SELCHANGE (if the row is new), CBN_SELENDOK and
            // CBN_CLOSEUP, in that order.
            if (::IsWindow(boxWindow)) box->CloseList(row >= 0);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // The high word is signed, hence the cast through int16_t. One notch towards the user
            // is -120, which gives -1 and moves m_top down by 3 rows.
            const int notches = static_cast<int16_t>(HIWORD(wParam)) / 120;
            Scroll(m_top - notches * 3);
            return 0;
        }
        // The close is posted rather than done here, so the list isn't hidden and handed over in
        // the middle of a capture change. If the list has closed by the time the message arrives,
        // CloseList finds no list and returns.
        case WM_CAPTURECHANGED:
            // The mouse went to another window while the list was open: it closes, as a press elsewhere does.
            if (!m_closing && reinterpret_cast<HWND>(lParam) != GetSafeHwnd()) m_box.PostMessage(CB_SHOWDROPDOWN, FALSE);
            return 0;
        default:
            return Wnd::DefWindowProc(message, wParam, lParam);
        }
    }

    // m_closing has to be set before the capture is let go: ReleaseCapture sends WM_CAPTURECHANGED
    // straight away, and without the flag that handler would post a second close.
    void Release() {
        m_closing = true;
        if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
    }

private:
    // Counts whole rows between the two frame lines. It is at least 1, so that ScrollIntoView
    // still has a row to aim for in a very low window.
    int VisibleRows() const {
        RECT client{};
        GetClientRect(&client);
        return std::max(1, static_cast<int>(client.bottom - 2) / m_box.RowHeight());
    }
    // Gives the row under a client point, or -1 on the frame, outside the window or below the last
    // row. With m_top 5 and rows of 18 pixels, y = 40 gives 5 + 39 / 18 = 7. The bounds are tested
    // first because captured input brings points from outside, and a small negative y would
    // otherwise divide to 0 and hit the top row.
    int RowAt(POINT point) const {
        RECT client{};
        GetClientRect(&client);
        if (point.x < 0 || point.x >= client.right || point.y < 1 || point.y >= client.bottom - 1) return -1;
        const int row = m_top + (point.y - 1) / m_box.RowHeight();
        return row < static_cast<int>(m_box.m_rows.size()) ? row : -1;
    }
    void Scroll(int top) {
        // The largest m_top that still fills the list: 20 rows with 8 in view give 12. When all
        // rows fit it is 0, and scrolling does nothing.
        const int last = std::max(0, static_cast<int>(m_box.m_rows.size()) - VisibleRows());
        top = std::clamp(top, 0, last);
        if (top == m_top) return;
        m_top = top;
        Invalidate();
    }
    // Scrolls as little as it can: a row above the view becomes the first one, a row below becomes
    // the last. With 8 rows in view from 0, row 9 gives 9 - 8 + 1 = 2, so rows 2 to 9 show.
    void ScrollIntoView(int row) {
        if (row < 0) return;
        if (row < m_top) {
            Scroll(row);
        } else if (row >= m_top + VisibleRows()) {
            Scroll(row - VisibleRows() + 1);
        }
    }
    void Paint() {
        PAINTSTRUCT paint;
        ::BeginPaint(GetSafeHwnd(), &paint);
        if (QPainter* painter = CurrentPaintPainter(GetSafeHwnd())) {
            RECT client{};
            GetClientRect(&client);
            const QRect area(0, 0, client.right, client.bottom);
            painter->fillRect(area, kComboFieldColor);
            painter->setFont(ComboFontOf(m_box));
            const int rowHeight = m_box.RowHeight();
            const int count = static_cast<int>(m_box.m_rows.size());
            for (int row = m_top, y = 1; row < count && y < client.bottom - 1; ++row, y += rowHeight) {
                const QRect band(1, y, client.right - 2, rowHeight);
                const bool lit = row == m_hovered;
                if (lit) painter->fillRect(band, kComboHighlightColor);
                painter->setPen(lit ? kComboHighlightTextColor : kComboTextColor);
                painter->drawText(band.adjusted(kComboTextIndent, 0, -kComboTextIndent, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  ComboQString(m_box.m_rows[static_cast<size_t>(row)]));
            }
            // Drawn after the rows, because the last band may run past the bottom frame line when
            // the height isn't a whole number of rows. The rectangle is a pixel smaller each way
            // since Qt's one-pixel outline falls one past the width and height.
            painter->setPen(kComboFrameColor);
            painter->drawRect(area.adjusted(0, 0, -1, -1));
        }
        ::EndPaint(GetSafeHwnd(), &paint);
    }

    // The box owns this list through m_list or m_closedList and must outlive it.
    ComboBox& m_box;
    // Index of the first row in view; Scroll keeps it in range.
    int m_top = 0;
    // The lit row, or -1 for none. It starts as the box's choice and then follows the mouse or the
    // box.
    int m_hovered = -1;
    bool m_closing = false;
};

ComboBox::ComboBox() = default;

// The lists go first, as they refer back to the box. The box's own window is destroyed here rather
// than in the base, so that WM_DESTROY can still reach this class's handler.
ComboBox::~ComboBox() {
    m_list.reset();
    m_closedList.reset();
    DestroyWindow();
}

BOOL ComboBox::Create(DWORD style, const RECT& rect, Wnd* parent, UINT id) {
    return CreateEx(0, L"ComboBox", L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr, id);
}

int ComboBox::AddString(const wchar_t* text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int ComboBox::InsertString(int index, const wchar_t* text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int ComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
void ComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int ComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int ComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int ComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }

// The text is left empty when the index names no row. The length is asked for first, and the
// buffer gets one character more, because CB_GETLBTEXT also writes a terminating null; the resize
// then takes that null off again.
void ComboBox::GetLBText(int index, std::wstring& text) const {
    text.clear();
    const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length == CB_ERR) return;
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(length));
    text = std::move(buffer);
}

std::wstring ComboBox::GetLBText(int index) const {
    std::wstring text;
    GetLBText(index, text);
    return text;
}

int ComboBox::FindStringExact(int startAfter, const wchar_t* text) const {
    return static_cast<int>(
        SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}

int ComboBox::SelectString(int startAfter, const wchar_t* prefix) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
}

void ComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
BOOL ComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }

// Takes over the rows and the choice when the previous window object is also a combo box, and
// otherwise changes nothing. An open list and the focus flag are not carried over.
void ComboBox::TakeClassState(Wnd& previous) {
    if (auto* box = dynamic_cast<ComboBox*>(&previous)) {
        m_rows = box->m_rows;
        m_selected = box->m_selected;
    }
}

// The row height shared by the list's size, its hit test and its painting. These must agree, or a
// press would land on another row than the one drawn there.
int ComboBox::RowHeight() const { return QFontMetrics(ComboFontOf(*this)).height() + 2; }

// SendMessage returns after the parent has handled the notice, and the parent may change the rows
// or destroy the box meanwhile. Values read before a call may be out of date after it.
void ComboBox::Notify(WORD code) {
    if (HWND parent = ::GetParent(GetSafeHwnd())) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                      reinterpret_cast<LPARAM>(GetSafeHwnd()));
    }
}

// The path for choices made by mouse or keyboard. An index out of range or equal to the present
// choice is ignored, so taking the same row again sends no CBN_SELCHANGE. The notice goes last,
// when the fields and an open list already show the new row.
void ComboBox::ChooseByMember(int index) {
    if (index < 0 || index >= static_cast<int>(m_rows.size()) || index == m_selected) return;
    m_selected = index;
    if (m_list) m_list->Follow(index);
    Invalidate();
    Notify(CBN_SELCHANGE);
}

void ComboBox::OpenList() {
    if (m_list || !IsWindowVisible() || !IsWindowEnabled()) return;
    // Sent before the list is built, so rows the parent adds while handling it are counted in the
    // list's height.
    Notify(CBN_DROPDOWN);
    auto list = std::make_unique<ComboDropList>(*this);
    // m_list is set once the window exists, so a failed Open leaves the box closed and the local
    // pointer deletes the object.
    if (list->Open()) m_list = std::move(list);
}

// Does nothing when no list is open, which lets the focus, hide and disable handlers call it
// freely. By the time the parent is notified m_list is already empty, so CB_GETDROPPEDSTATE
// answers FALSE there and a nested close returns at once.
void ComboBox::CloseList(bool taken) {
    if (!m_list) return;
    // Often called from the list's own handler: the list goes out of sight now and away later.
    m_list->Release();
    m_list->ShowWindow(SW_HIDE);
    m_closedList = std::move(m_list);
    PostMessage(kDropClosedList);
    Notify(taken ? CBN_SELENDOK : CBN_SELENDCANCEL);
    Notify(CBN_CLOSEUP);
}

// Searches from the row after the choice, wraps round, and comes to the chosen row last. With row
// 2 chosen of 5 the order is 3, 4, 0, 1, 2, so pressing a letter again steps through the rows that
// begin with it. With no rows the loop never runs, and the remainder by zero is never taken.
int ComboBox::RowStartingWith(wchar_t character) const {
    const int count = static_cast<int>(m_rows.size());
    const std::wstring prefix(1, character);
    for (int step = 1; step <= count; ++step) {
        const int row = (std::max(m_selected, -1) + step) % count;
        if (ComboBeginsWith(m_rows[static_cast<size_t>(row)], prefix)) return row;
    }
    return -1;
}

void ComboBox::Paint() {
    PAINTSTRUCT paint;
    ::BeginPaint(GetSafeHwnd(), &paint);
    if (QPainter* painter = CurrentPaintPainter(GetSafeHwnd())) {
        RECT client{};
        GetClientRect(&client);
        const QRect area(0, 0, client.right, client.bottom);
        const bool enabled = IsWindowEnabled() != FALSE;
        painter->fillRect(area, enabled ? kComboFieldColor : kComboDisabledFieldColor);
        painter->setPen(kComboFrameColor);
        painter->drawRect(area.adjusted(0, 0, -1, -1));
        // The arrow's button.
        const QRect arrow(client.right - kComboArrowWidth, 1, kComboArrowWidth - 1, client.bottom - 2);
        painter->drawLine(arrow.left(), arrow.top(), arrow.left(), arrow.bottom());
        const QPointF middle(arrow.center().x() + 0.5, arrow.center().y() + 1.0);
        const QPointF triangle[] = {middle + QPointF(-4, -2), middle + QPointF(4, -2), middle + QPointF(0, 2)};
        painter->setBrush(enabled ? kComboTextColor : kComboDisabledTextColor);
        painter->setPen(Qt::NoPen);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawPolygon(triangle, 3);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        // The chosen row, lit while the box has the focus.
        const QRect textBand(2, 2, arrow.left() - 3, client.bottom - 4);
        const bool lit = m_focused && !m_list && enabled;
        if (lit) painter->fillRect(textBand, kComboHighlightColor);
        if (m_selected >= 0) {
            const QFont font = ComboFontOf(*this);
            painter->setFont(font);
            painter->setPen(!enabled ? kComboDisabledTextColor : lit ? kComboHighlightTextColor : kComboTextColor);
            // A long text is cut with an ellipsis to the width left after both indents, 80 - 6 =
            // 74 in a box 100 wide.
            const QString text = QFontMetrics(font).elidedText(ComboQString(m_rows[static_cast<size_t>(m_selected)]),
                                                                Qt::ElideRight, textBand.width() - 2 * kComboTextIndent);
            painter->drawText(textBand.adjusted(kComboTextIndent, 0, -kComboTextIndent, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

LRESULT ComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Read on entry. After a row is added it is therefore the new row's index, which is what
    // CB_ADDSTRING returns.
    const int count = static_cast<int>(m_rows.size());
    const auto text = [lParam] { return std::wstring(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L""); };
    switch (message) {
    case CB_ADDSTRING:
        m_rows.push_back(text());
        Invalidate();
        return count;
    case CB_INSERTSTRING: {
        const int index = static_cast<int>(wParam);
        if (index > count) return CB_ERR;
        // A negative index appends, as does one equal to count; a larger one was refused above.
        const int at = index < 0 ? count : index;
        m_rows.insert(m_rows.begin() + at, text());
        // Keeps the same text chosen: with row 2 chosen, an insert at 1 makes it 3. A choice of -1
        // is below any insert position and stays.
        if (m_selected >= at) ++m_selected;
        Invalidate();
        return at;
    }
    case CB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) return CB_ERR;
        m_rows.erase(m_rows.begin() + index);
        // Deleting the chosen row leaves nothing chosen; deleting one above it moves the index
        // down with its text. The parent isn't notified.
        if (m_selected == index) {
            m_selected = -1;
        } else if (m_selected > index) {
            --m_selected;
        }
        Invalidate();
        return count - 1;
    }
    case CB_RESETCONTENT:
        // The list closes while the rows are still there, so the parent's close handlers see the
        // old contents.
        CloseList(false);
        m_rows.clear();
        m_selected = -1;
        Invalidate();
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return m_selected >= 0 ? m_selected : CB_ERR;
    case CB_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        // An index outside the rows clears the choice. It is also the way to clear it on purpose,
        // with -1.
        m_selected = index >= 0 && index < count ? index : -1;
        if (m_list) m_list->Follow(m_selected);
        Invalidate();
        return m_selected >= 0 || index == -1 ? m_selected : CB_ERR;
    }
    case CB_GETLBTEXTLEN:
    case CB_GETLBTEXT: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) return CB_ERR;
        const std::wstring& row = m_rows[static_cast<size_t>(index)];
        if (message == CB_GETLBTEXT && lParam != 0) {
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            // Writes the row and its null without knowing the buffer's size, so the caller must
            // have room for CB_GETLBTEXTLEN plus one.
            std::copy(row.begin(), row.end(), buffer);
            buffer[row.size()] = L'\0';
        }
        return static_cast<LRESULT>(row.size());
    }
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        const std::wstring wanted = text();
        const int start = static_cast<int>(wParam);
        for (int step = 1; step <= count; ++step) {
            // Begins after the start row and wraps, with the start row tried last. A start out of
            // range counts as -1, so the first row tried is (-1 + 1) % count = 0. From 3 with 5
            // rows the order is 4, 0, 1, 2, 3.
            const int row = ((start < 0 || start >= count ? -1 : start) + step) % count;
            const std::wstring& candidate = m_rows[static_cast<size_t>(row)];
            const bool match = message == CB_FINDSTRINGEXACT ? ComboSameText(candidate, wanted)
                                                             : ComboBeginsWith(candidate, wanted);
            if (!match) continue;
            if (message == CB_SELECTSTRING) {
                m_selected = row;
                Invalidate();
            }
            return row;
        }
        return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (wParam) {
            OpenList();
        } else {
            CloseList(false);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return m_list ? TRUE : FALSE;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (::GetFocus() != GetSafeHwnd()) ::SetFocus(GetSafeHwnd());
        if (m_list) {
            CloseList(false);
        } else {
            OpenList();
        }
        return 0;
    case WM_KEYDOWN: {
        const UINT key = static_cast<UINT>(wParam);
        // Enter and Esc are used up here while the list is open. F4 works in either state and
        // closes as taken.
        if (m_list && (key == VK_RETURN || key == VK_ESCAPE)) {
            CloseList(key == VK_RETURN);
            return 0;
        }
        if (key == VK_F4) {
            if (m_list) {
                CloseList(true);
            } else {
                OpenList();
            }
            return 0;
        }
        if (count == 0) return 0;
        const int from = m_selected;
        int to = from;
        switch (key) {
        case VK_UP:
        // With nothing chosen, up and left go to the first row, as down and right do through -1 +
        // 1. Steps past either end are clamped below, and ChooseByMember ignores a step that goes
        // nowhere.
        case VK_LEFT: to = from < 0 ? 0 : from - 1; break;
        case VK_DOWN:
        case VK_RIGHT: to = from + 1; break;
        case VK_PRIOR: to = from - kComboPageRows; break;
        case VK_NEXT: to = from + kComboPageRows; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        default: return 0;
        }
        ChooseByMember(std::clamp(to, 0, count - 1));
        return 0;
    }
    case WM_CHAR: {
        const int row = RowStartingWith(static_cast<wchar_t>(wParam));
        if (row >= 0) ChooseByMember(row);
        return 0;
    }
    // With the list closed, just arrows and characters are asked for, which leaves Enter and Esc
    // to the dialog.
    case WM_GETDLGCODE:
        // An open list takes Enter and Esc itself.
        return m_list ? DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        m_focused = true;
        Invalidate();
        Notify(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        CloseList(false);
        Invalidate();
        Notify(CBN_KILLFOCUS);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam) CloseList(false);
        return Wnd::DefWindowProc(message, wParam, lParam);
    case WM_ENABLE:
        if (!wParam) CloseList(false);
        Invalidate();
        return 0;
    // Arrives from the queue after CloseList posted it, when the list's own handler is no longer
    // running.
    case kDropClosedList:
        m_closedList.reset();
        return 0;
    case WM_DESTROY:
        // Both lists refer to this window, so they go before the base handles its end.
        m_list.reset();
        m_closedList.reset();
        return Wnd::DefWindowProc(message, wParam, lParam);
    default:
        return Wnd::DefWindowProc(message, wParam, lParam);
    }
}

}  // namespace kvwin
