/*
 * Shows items in a grid of two columns and moves one focus among the cells, the page buttons and
 * the bottom buttons. Arrow keys and mouse both lead to SetFocusCell, which records the place in
 * m_cell and m_itemFocused; Enter then acts on it. For a page change, StartSlide paints the old
 * and the new page into one tall image, the timer moves the visible part over it, and EndSlide
 * returns to direct drawing and moves the focus if its cell is now empty.
 */
#include "selection/grid_list_page.h"

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "kvgdi/brush.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"

namespace selection {

namespace {

constexpr int kGridTickMs = 30;

// Strict on all four sides, so a point on the line between two cells belongs to neither and the
// focus stays where it was.
bool InsideCell(const kvgdi::RectF& rect, POINT point) {
    return float(point.x) > rect.X && float(point.x) < rect.X + rect.Width && float(point.y) > rect.Y &&
           float(point.y) < rect.Y + rect.Height;
}

kvgdi::StringFormat ItemFormat(bool centred) {
    kvgdi::StringFormat format(kvgdi::StringFormatFlagsLineLimit);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
    if (centred) format.SetAlignment(kvgdi::StringAlignmentCenter);
    return format;
}

}  // namespace

CGridListPage::CGridListPage(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(SelectionTemplate(templateId), windowName, parent),
      m_font(uikit::GetApplicationFontName().c_str(), kListFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel),
      m_leftFormat(ItemFormat(false)),
      m_centredFormat(ItemFormat(true)) {
    if (const UIStringDef* list = m_records.FindStringByKey(L"RectList")) m_listRect = list->rect;
    const int width = m_listRect.right - m_listRect.left;
    const int height = m_listRect.bottom - m_listRect.top;
    // The image has room for two pages, one above the other. Without a list area there is no
    // image, and StartSlide then just redraws.
    if (width > 0 && height > 0) {
        m_slideImage = std::make_unique<kvgdi::Bitmap>(width, 2 * height, kvgdi::PixelFormat32bppARGB);
    }
}

CGridListPage::~CGridListPage() = default;

// The index counts along the rows, two cells to a row. In a list of 600 by 300 a cell is 300 by
// 50, and index 5 is row 2, column 1, starting 300 right of and 100 below the list's corner.
kvgdi::RectF CGridListPage::CellRect(int index) const {
    const float width = float(m_listRect.right - m_listRect.left) / 2.0f;
    const float height = float(m_listRect.bottom - m_listRect.top) / 6.0f;
    return kvgdi::RectF(float(m_listRect.left) + float(index % 2) * width, float(m_listRect.top) + float(index / 2) * height,
                        width, height);
}

BOOL CGridListPage::OnInitDialog() {
    CNamedPage::OnInitDialog();
    TakeButtonRects();
    ShowPageButtons();
    InitToolTip(m_toolTip);
    return TRUE;
}

void CGridListPage::OnDestroy() {
    KillTimer(TIMER_PAGE_SLIDE);
    EndSteadyPainting();
    CNamedPage::OnDestroy();
}

// The rectangles are in screen coordinates, like the cursor position that HoverButtons compares
// with them. The array index is the id less kNextButton, so the five ids must follow one another.
void CGridListPage::TakeButtonRects() {
    for (int i = 0; i < 5; ++i) {
        if (kvwin::Wnd* button = GetDlgItem(kNextButton + i)) button->GetWindowRect(&m_buttonRects[i]);
    }
}

void CGridListPage::OnSize(UINT type, int width, int height) {
    CNamedPage::OnSize(type, width, height);
    TakeButtonRects();
}

// HoverButtons repeats this page count test, since a hidden button keeps its stored rectangle.
void CGridListPage::ShowPageButtons() {
    const bool paged = PageCountShown() >= 2;
    for (int id : {kNextButton, kPrevButton}) {
        if (kvwin::Wnd* button = GetDlgItem(id)) button->ShowWindow(paged ? SW_SHOW : SW_HIDE);
    }
}

// Turns a cell into a control id; HoverButtons does the reverse. m_pageRowFirstButton decides
// which page button stands in column 0. Grid cells are painted and have no window of their own, so
// they share kRowHolder.
int CGridListPage::ControlOf(GridCell cell) const {
    if (cell.row == kPageButtonRow) {
        const int other = m_pageRowFirstButton == kPrevButton ? kNextButton : kPrevButton;
        return cell.column == 0 ? m_pageRowFirstButton : other;
    }
    if (cell.row == kBottomButtonRow) return BottomButton(cell.column);
    return kRowHolder;
}

void CGridListPage::UpdateToolTip(const std::wstring& text) {
    m_toolTipText = text;
    if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.UpdateTipText(text.c_str(), this);
}

void CGridListPage::RedrawPageNumber() {
    if (GetSafeHwnd() != nullptr) RedrawRect(&kPageNumberRect);
}

void CGridListPage::ClearFocus() {
    m_itemFocused = false;
    if (GetSafeHwnd() == nullptr) return;
    RedrawRect(&m_listRect);
    // Runs the holder's handling of a lost focus without moving the keyboard focus itself.
    if (kvwin::Wnd* holder = GetDlgItem(kRowHolder); holder != nullptr && ::GetFocus() == holder->GetSafeHwnd()) {
        holder->SendMessage(WM_KILLFOCUS);
    }
}

// m_cell is set even without a window, so a focus chosen early is kept. Arrow keys pass true for
// moveCursor: the pointer goes along, and its next small move does not pull the focus back.
// Hovering passes false, as the pointer is already there.
void CGridListPage::SetFocusCell(int row, int column, bool moveCursor) {
    ClearFocus();
    m_cell = {row, column};
    if (GetSafeHwnd() == nullptr) return;
    if (IsGridCellFilled(FilledCount(), row, column)) {
        m_itemFocused = true;
        SetFocus();
        UpdateToolTip(ItemToolTip(row * 2 + column));
        const kvgdi::RectF cell = CellRect(row * 2 + column);
        if (moveCursor) {
            POINT centre{LONG(cell.X + cell.Width / 2), LONG(cell.Y + cell.Height / 2)};
            ClientToScreen(&centre);
            ::SetCursorPos(centre.x, centre.y);
        }
        // The casts cut off fractions, so one pixel is added to cover the far edges: a cell from
        // 16.67 to 33.33 gives 16 to 34.
        const RECT area{LONG(cell.X), LONG(cell.Y), LONG(cell.X + cell.Width + 1), LONG(cell.Y + cell.Height + 1)};
        RedrawRect(&area);
        return;
    }
    if (kvwin::Wnd* control = GetDlgItem(ControlOf(m_cell))) {
        control->SetFocus();
        if (moveCursor) {
            RECT area{};
            control->GetWindowRect(&area);
            ::SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        }
    }
    RedrawRect(&m_listRect);
}

// An empty grid cell does nothing. Outside the grid, the cell's control id goes through
// OnButtonClick, the same path as a click. A disabled window with the focus blocks both.
void CGridListPage::ActivateFocused() {
    const HWND focused = ::GetFocus();
    if (focused != nullptr && !::IsWindowEnabled(focused)) return;
    if (m_cell.row < kGridRows && m_cell.column < 2) {
        if (IsGridCellFilled(FilledCount(), m_cell.row, m_cell.column)) ActivateItem(m_cell.row * 2 + m_cell.column);
        return;
    }
    OnButtonClick(ControlOf(m_cell));
}

BOOL CGridListPage::PreTranslateMessage(MSG* message) {
    if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.RelayEvent(message);
    if (message->message == WM_MOUSEMOVE) {
        POINT screen{};
        ::GetCursorPos(&screen);
        // A button receives the mouse moves over it, so they do not reach the page's OnMouseMove
        // and the cursor is looked at here.
        HoverButtons(screen);
    }
    if (message->message != WM_KEYDOWN) return CNamedPage::PreTranslateMessage(message);
    UpdateToolTip(L"");
    const WPARAM key = message->wParam;
    if (key == VK_RETURN) {
        ActivateFocused();
        return TRUE;
    }
    if ((key >= '1' && key <= '9') || (key >= VK_NUMPAD1 && key <= VK_NUMPAD9)) return TRUE;
    if (key == VK_ESCAPE && m_escapeCloses) {
        ClosePage();   // deletes this page once the handler has returned
        return TRUE;
    }
    if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT) {
        const GridCell to = MoveGridFocus(FilledCount(), PageCountShown() >= 2, m_cell, UINT(key));
        SetFocusCell(to.row, to.column, true);
        return TRUE;
    }
    return CNamedPage::PreTranslateMessage(message);
}

void CGridListPage::HoverButtons(POINT screen) {
    for (int id = kNextButton; id <= kCloseButton; ++id) {
        if ((id == kNextButton || id == kPrevButton) && PageCountShown() < 2) continue;
        if (!StrictlyInside(m_buttonRects[id - kNextButton], screen)) continue;
        GridCell cell{kBottomButtonRow, id - kBackButton};
        if (id == kNextButton || id == kPrevButton) cell = {kPageButtonRow, id == m_pageRowFirstButton ? 0 : 1};
        if (!(cell == m_cell)) SetFocusCell(cell.row, cell.column, false);
        return;
    }
}

void CGridListPage::OnMouseMove(UINT flags, POINT point) {
    for (int index = 0; index < kRowsPerPage; ++index) {
        if (!InsideCell(CellRect(index), point)) continue;
        const GridCell cell{index / 2, index % 2};
        if (!(cell == m_cell)) UpdateToolTip(L"");
        // The current cell is focused again if m_itemFocused is false, as it is after ClearFocus;
        // otherwise a move within it changes nothing.
        if (IsGridCellFilled(FilledCount(), cell.row, cell.column) && !(cell == m_cell && m_itemFocused)) {
            SetFocusCell(cell.row, cell.column, false);
        }
        break;
    }
    CNamedPage::OnMouseMove(flags, point);
}

void CGridListPage::OnLButtonDown(UINT flags, POINT point) {
    for (int index = 0; index < FilledCount() && index < kRowsPerPage; ++index) {
        if (!InsideCell(CellRect(index), point)) continue;
        ActivateItem(index);
        return;   // the page may be gone: nothing more of it is touched
    }
    CNamedPage::OnLButtonDown(flags, point);
}

BOOL CGridListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kCmdNextPage:
        NextPage();
        return TRUE;
    case kCmdPrevPage:
        PrevPage();
        return TRUE;
    case kCommandPressFocused:
        ActivateFocused();
        return TRUE;
    default:
        return CNamedPage::OnCommand(wParam, lParam);
    }
}

void CGridListPage::OnButtonClick(int id) {
    switch (id) {
    case kNextButton:
        NextPage();
        break;
    case kPrevButton:
        PrevPage();
        break;
    default:
        PressBottomButton(*this, id);
        break;
    }
}

void CGridListPage::StartSlide(int oldPage, int newPage, int direction) {
    // The image, offset and timer serve one slide at a time, so a running one is finished first.
    if (m_sliding) EndSlide();
    m_slideDirection = direction;
    if (m_slideImage == nullptr || GetSafeHwnd() == nullptr) {
        RedrawRect(nullptr);
        return;
    }
    m_sliding = true;
    SetTimer(TIMER_PAGE_SLIDE, kGridTickMs);
    BeginSteadyPainting();
    const float height = float(m_listRect.bottom - m_listRect.top);
    const int focused = m_itemFocused ? m_cell.row * 2 + m_cell.column : -1;
    {
        kvgdi::Graphics graphics(m_slideImage.get());
        graphics.Clear(kvgdi::Color(0));
        // This shift puts the list's corner at the image's origin. The later one adds to it and
        // places the second page one list height lower.
        graphics.TranslateTransform(float(-m_listRect.left), float(-m_listRect.top));
        const bool newAbove = direction == 38;
        // In a list 300 high, direction 38 puts the old page in the lower half and starts at
        // offset 300; otherwise the old page is on top and the offset starts at 0. Either way the
        // first frame shows the old page. The focus is drawn on the new page.
        m_slideOffset = newAbove ? int(height) : 0;
        DrawPage(&graphics, newAbove ? newPage : oldPage, newAbove ? focused : -1);
        graphics.TranslateTransform(0.0f, height);
        DrawPage(&graphics, newAbove ? oldPage : newPage, newAbove ? -1 : focused);
    }
    RedrawPageNumber();
    // The slide's first frame, the old page where it stood: the ticks redraw the list's area
    // after it, which then costs no new clip.
    RedrawRect(&m_listRect);
}

void CGridListPage::OnTimer(UINT_PTR id) {
    if (id != TIMER_PAGE_SLIDE) {
        CNamedPage::OnTimer(id);
        return;
    }
    // KillTimer does not take back a tick already in the queue, so one may still arrive after the
    // slide has ended.
    if (!m_sliding) {
        KillTimer(TIMER_PAGE_SLIDE);
        return;
    }
    // EndSlide clears m_sliding, so the redraw after the last step draws the page itself and not
    // the image.
    if (SlideStep(m_slideOffset, m_listRect.bottom - m_listRect.top, m_slideDirection)) EndSlide();
    RedrawRect(&m_listRect);
}

// Stops the slide and leaves the focus alone; EndSlide is the one that also settles the focus.
void CGridListPage::ResetSlide() {
    m_slideOffset = 0;
    m_sliding = false;
    if (GetSafeHwnd() != nullptr) KillTimer(TIMER_PAGE_SLIDE);
    EndSteadyPainting();
}

void CGridListPage::EndSlide() {
    // This comes first so that the redraws caused by SetFocusCell no longer use the slide image.
    ResetSlide();
    // A page shorter than the focus: the last filled cell, else the back button.
    if (m_cell.row < kGridRows && !IsGridCellFilled(FilledCount(), m_cell.row, m_cell.column)) {
        const GridCell settled = SettleGridFocus(FilledCount(), m_cell);
        ClearFocus();
        SetFocusCell(settled.row, settled.column, false);
    }
    RedrawPageNumber();
}

void CGridListPage::DrawContent(kvgdi::Graphics* graphics) {
    DrawPageTitle(graphics, *this);
    if (m_sliding && m_slideImage != nullptr) {
        // Copies a part as high as the list, starting m_slideOffset down in the image, so changing
        // the offset moves both pages together.
        graphics->DrawImage(m_slideImage.get(), m_listRect.left, m_listRect.top, 0, m_slideOffset,
                            m_listRect.right - m_listRect.left, m_listRect.bottom - m_listRect.top, kvgdi::UnitPixel);
    } else {
        DrawPage(graphics, CurrentPageNumber(), m_itemFocused ? m_cell.row * 2 + m_cell.column : -1);
    }
    // Slide ticks ask for the list area alone, so the number is left out when the clip does not
    // touch it.
    if (!ClipMeets(graphics, kPageNumberRect)) return;
    const std::wstring text = PageNumberText();
    if (text.empty()) return;
    kvgdi::StringFormat far;
    far.SetAlignment(kvgdi::StringAlignmentFar);
    const kvgdi::SolidBrush brush{kvgdi::Color(m_textColour)};
    const RECT& r = kPageNumberRect;
    graphics->DrawString(text.c_str(), int(text.size()), &m_font,
                         kvgdi::RectF(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)),
                         &far, &brush);
}

}  // namespace selection
