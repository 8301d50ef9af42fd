/*
 * Shows the rank pages: a host page with two choices, a paged list of performances, and a paged
 * list of singers by total points from which one singer's performances open. A list is first
 * filled by a Setup or Filter call, which ends in SetPaging; once it is opened, OnInitDialog
 * builds the row buttons from that state. Drawing feeds back into control: DrawRows records the
 * click regions and the number of rows shown, which mouse hits, arrow keys and paging read
 * afterwards. The singers' drawing also stores ranks in the shared totals, where a singer's own
 * page reads them.
 */
#include "selection/rank/rank_pages.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/neighbours.h"
#include "selection/rank/rank_store.h"
#include "selection/rank_album_templates.h"
#include "singing/score_records.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_button.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"

namespace {

constexpr std::uint32_t kOverflowBrush = 0xDC000000;
constexpr float kOverflowInset = 150.0f;
constexpr const wchar_t* kRankFocusPicture = L"SongList\\SelectItem_BK";
constexpr const wchar_t* kSingerMark = L"MyAlbumDlg\\Karvo-标";
constexpr int kDefaultRows = 5;
constexpr int kSingerRows = 6;
constexpr int kButtonColumn = 5;
// Posted to itself when shown: the page under it hid with the focus, which the window
// system handed to this page's first button meanwhile.
constexpr UINT kRestoreFocus = WM_USER + 0x152;

// Called from the constructors' initialiser lists, so the templates are registered before the base
// page receives its id.
UINT RankTemplate(UINT templateId) {
    RegisterRankAndAlbumTemplates();
    return templateId;
}

double Scale() { return uikit::GetKitProfile().designScale; }

std::wstring RankFontFamily() {
    CKarvonaPlayerApp* app = GetPlayerApp();
    return app != nullptr ? app->GetFontName() : uikit::GetApplicationFontName();
}

// The panel is reached through a stored function, so these pages need not know its class. Until
// SetScorePanel has run it is empty, and OpenScorePanel then does nothing.
CSongsRankList::ScorePanel& ScorePanelRunner() {
    static CSongsRankList::ScorePanel panel;
    return panel;
}

// Every key moves the pointer off the rows, so that a row under a still pointer does not
// take the focus back from the keys.
void ParkMouseCursor() { ::SetCursorPos(10000, 10000); }

kvgdi::Bitmap* RankPicture(const std::wstring& name) {
    return name.empty() ? nullptr : CImageResManager::GetInstance()->GetImage(name);
}

std::wstring Number(int value) { return std::to_wstring(value); }

// The page must already have had its Setup or Filter call, because OnInitDialog builds the buttons
// from the row count and layout found there.
void OpenOnMainMenu(CListBase* page, UINT templateId) {
    ::OpenPage(page, templateId, GetMainDialog(), MainMenuStack(), {.activate = false, .state = player::kMenuStateMain});
}

// The columns of a row: the window's text elements in the order of their RESID texts.
std::vector<const UIStringDef*> Columns(const UIWindowRecords& records) {
    // The pointers are borrowed from the records and must not outlive them. Empty slots are left
    // out, so the drawing loops need no null check.
    std::vector<const UIStringDef*> columns;
    for (const auto& [key, element] : records.strings)
        if (element) columns.push_back(element.get());
    return columns;
}

kvgdi::RectF ColumnRect(const UIStringDef& column, int top, int height) {
    return kvgdi::RectF(float(column.rect.left), float(top), float(column.rect.right - column.rect.left), float(height));
}

kvgdi::StringFormat ColumnFormat(bool centred) {
    kvgdi::StringFormat format;
    format.SetAlignment(centred ? kvgdi::StringAlignmentCenter : kvgdi::StringAlignmentNear);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
    format.SetFormatFlags(kvgdi::StringFormatFlagsNoWrap);
    return format;
}

void DrawText(kvgdi::Graphics& graphics, const std::wstring& text, const kvgdi::Font& font, const kvgdi::RectF& rect,
              const kvgdi::StringFormat& format, const kvgdi::Brush& brush) {
    graphics.DrawString(text.c_str(), int(text.size()), &font, rect, &format, &brush);
}

// Measured from a point instead of a rectangle, so no column limits the width; DrawRows compares
// it with the cell to find text that was cut.
kvgdi::SizeF Measure(kvgdi::Graphics& graphics, const std::wstring& text, const kvgdi::Font& font) {
    kvgdi::RectF box;
    graphics.MeasureString(text.c_str(), int(text.size()), &font, kvgdi::PointF(0, 0), &box);
    return kvgdi::SizeF(box.Width, box.Height);
}

}  // namespace

// --- the host page ---

CRankList::CRankList(kvwin::Wnd* parent) : CNamedPage(RankTemplate(kRankHostTemplate), L"CRankList", parent) {}

void CRankList::OnButtonClick(int id) {
    switch (id) {
    case 801: {
        auto* list = new CTotalpointsRankList(GetMainDialog());
        list->SetupTotals();
        OpenOnMainMenu(list, kRankListTemplate);
        break;
    }
    case 802: {
        auto* list = new CSongsRankList(L"CSongsRankList", GetMainDialog());
        // Zero makes SetupPages take the whole record list; FilterBySinger passes 1 to keep the
        // rows it picked.
        list->SetupPages(0);
        OpenOnMainMenu(list, kRankListTemplate);
        break;
    }
    case 303:
        ClosePage();
        break;
    case 304:
        ::ShowMainMenu();
        break;
    case 305:
        OnCancel();
        break;
    default:
        break;
    }
}

BOOL CRankList::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) ParkMouseCursor();
    return CNamedPage::PreTranslateMessage(message);
}

// --- the performances ---

void CSongsRankList::SetScorePanel(ScorePanel panel) { ScorePanelRunner() = std::move(panel); }

// The window name also picks the layout, through ReadLayout. That is how the full list, one
// singer's list and the singers' totals differ while sharing one template.
CSongsRankList::CSongsRankList(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(RankTemplate(kRankListTemplate), windowName, parent) {}

CSongsRankList::~CSongsRankList() = default;

void CSongsRankList::ReadLayout() { m_layout = ReadRankLayout(m_windowName, Scale()); }

void CSongsRankList::SetPaging() {
    m_rowsPerPage = ClampRankRows(m_rowsPerPage);
    const int records = RecordCount();
    // Rounds up: 11 records at 5 a page give (11 + 4) / 5 = 3 pages, and no records give 0. The
    // row count is clamped first because it divides here.
    m_pageCount = (records + m_rowsPerPage - 1) / m_rowsPerPage;
    m_firstRecord = 0;
    m_page = records > 0 ? 1 : 0;
    m_rowsShown = m_pageCount > 1 ? m_rowsPerPage : records;
    m_focusLine = m_rowsShown + 2;
    m_focused = kClose;
}

// A nonzero flag leaves m_rows and m_rowsPerPage as FilterBySinger set them. SetPaging comes last
// because it counts those rows.
void CSongsRankList::SetupPages(int singerFlag) {
    ReadLayout();
    m_singerFlag = singerFlag;
    if (singerFlag == 0) {
        m_rows = RankRecordList();
        m_rowsPerPage = kDefaultRows;
    }
    SetPaging();
}

void CSongsRankList::FilterBySinger(const std::wstring& singerName) {
    m_keyText = singerName;
    m_rows.clear();
    for (const RankRecord& record : RankRecordList())
        if (record.SingerName() == singerName) m_rows.push_back(record);
    m_rowsPerPage = kSingerRows;
    ReadLayout();
    // Six rows stand when the layout has no item attribute; when it has one, its row limit rules,
    // or 5 if none is given.
    if (m_layout.hasItemAttribute) m_rowsPerPage = m_layout.maxRows.value_or(kDefaultRows);
    SetupPages(1);
}

BOOL CSongsRankList::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    kvgdi::Bitmap* normal = RankPicture(m_layout.buttonNormal);
    // One button per possible row is made here and reused on each page; OnButtonClick gets the row
    // back by subtracting kFirstRowButton from the id. They start hidden because a button belongs
    // on screen only beside a drawn row.
    for (int row = 0; row < m_rowsPerPage; ++row) {
        auto button = std::make_unique<UIButtonDef>();
        button->resId = kFirstRowButton + row;
        button->normalImage = m_layout.buttonNormal;
        button->downImage = m_layout.buttonDown;
        button->overImage = m_layout.buttonOver;
        button->left = m_layout.buttonLeft;
        button->top = (m_layout.height + m_layout.space) * row + m_layout.buttonTop;
        button->width = normal != nullptr ? int(normal->GetWidth()) : 0;
        button->height = normal != nullptr ? int(normal->GetHeight()) : 0;
        UIButtonDef::Create(*button, *this);
        if (button->button) button->button->ShowWindow(SW_HIDE);
        m_rowButtons.push_back(std::move(button));
    }
    for (int id : {kNextPage, kPrevPage})
        if (kvwin::Wnd* control = GetDlgItem(id)) control->ShowWindow(PageButtonsShown() ? SW_SHOW : SW_HIDE);
    InitToolTip(m_toolTip);
    if (m_rowsShown > 0) {
        m_focusLine = 1;
        m_focused = kFirstRowButton;
        // The first page's buttons stand before the first drawing, so one can take the focus.
        if (m_records.FindString(kButtonColumn) != nullptr) {
            for (int row = 0; row < m_rowsShown && row < int(m_rowButtons.size()); ++row)
                if (m_rowButtons[row]->button) m_rowButtons[row]->button->ShowWindow(SW_SHOW);
        }
    }
    FocusControl(m_focused);
    (void)result;
    // TRUE would let the dialog manager put the focus on the first control, undoing FocusControl.
    return FALSE;   // the focus is set
}

void CSongsRankList::OnShowWindow(BOOL show, UINT status) {
    CNamedPage::OnShowWindow(show, status);
    if (show) PostMessage(kRestoreFocus);
}

LRESULT CSongsRankList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRestoreFocus) {
        // The message was posted, so the page may be hidden again when it arrives and must not
        // pull the focus to itself then.
        if (IsWindowVisible()) FocusControl(m_focused);
        return 0;
    }
    return CNamedPage::WindowProc(message, wParam, lParam);
}

void CSongsRankList::FocusControl(int id) {
    // A row without a button (the singers' rows) keeps the keys on the page itself.
    kvwin::Wnd* control = GetDlgItem(id);
    if (control != nullptr && control->IsWindowVisible()) control->SetFocus();
    else SetFocus();
}

void CSongsRankList::HideRowButtons(int fromRow) {
    for (int row = std::max(fromRow, 0); row < int(m_rowButtons.size()); ++row)
        if (m_rowButtons[row]->button && m_rowButtons[row]->button->GetSafeHwnd() != nullptr)
            m_rowButtons[row]->button->ShowWindow(SW_HIDE);
}

void CSongsRankList::NextPage() {
    if (m_page < m_pageCount) ++m_page;
    // An empty list is on page 0, which would give a negative first record, so it keeps the 0 from
    // SetPaging.
    if (RecordCount() > 0) m_firstRecord = (m_page - 1) * m_rowsPerPage;
    RedrawRect(nullptr);
    // Taken from m_rowsShown after the redraw, because DrawRows changes that number: once a last
    // page with a single row is drawn, the page-button line is 2, where a full page of 5 rows has
    // it at 6.
    m_focusLine = m_rowsShown + 1;
    m_focused = kNextPage;
    FocusControl(kNextPage);
}

void CSongsRankList::PrevPage() {
    if (m_page > 1) --m_page;
    if (RecordCount() > 0) m_firstRecord = (m_page - 1) * m_rowsPerPage;
    // No row is drawn focused while the page changes.
    m_focusLine = m_rowsPerPage + 1;
    RedrawRect(nullptr);
    m_focusLine = m_rowsShown + 1;
    m_focused = kPrevPage;
    FocusControl(kPrevPage);
}

void CSongsRankList::OnButtonClick(int id) {
    switch (id) {
    case kNextPage: NextPage(); break;
    case kPrevPage: PrevPage(); break;
    case kClose: ClosePage(); break;
    case kMainMenu: ::ShowMainMenu(); break;
    case kCancel: OnCancel(); break;
    default:
        if (id >= kFirstRowButton && id < kFirstRowButton + m_rowsPerPage) OpenScorePanel(id - kFirstRowButton);
        break;
    }
}

// The row counts from 0 within the page: row 2 on a second page of 5 is record 5 + 2 = 7. A row
// past the end is ignored.
void CSongsRankList::OpenScorePanel(int row) {
    const int index = m_firstRecord + row;
    if (index < 0 || index >= int(m_rows.size()) || !ScorePanelRunner()) return;
    // The row's file name becomes a path only inside the score folder.
    const std::wstring path = RankStore(GetExeFolder()).DetailPath(m_rows[index]);
    // The accelerators are off while the panel has the keyboard and come back when it returns.
    // This relies on the panel being modal, as the one in RunScorePanel is.
    uikit::SetAcceleratorTable(nullptr);
    ScorePanelRunner()(*this, path);
    uikit::SetAcceleratorTable(uikit::GetMainAcceleratorTable());
}

// Moves m_focusLine, the line drawn as focused, together with m_focused, the control that takes
// the keys. The four arrows count as handled even when nothing moves, so the dialog's own arrow
// navigation does not run as well.
bool CSongsRankList::MoveFocus(UINT key) {
    const int rows = m_rowsShown;
    const bool pageButtons = PageButtonsShown();
    const auto rowButton = [](int line) { return kFirstRowButton - 1 + line; };
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        const int step = key == VK_LEFT ? -1 : 1;
        if (m_focusLine == rows + 1) {
            if (pageButtons) {
                // Steps by id, so kNextPage and kPrevPage have to be neighbours in that order; the
                // clamp stops at the ends instead of going round.
                m_focused = std::clamp(m_focused + step, kNextPage, kPrevPage);
            } else {
                m_focused = kClose;
                m_focusLine = rows + 2;
            }
        }
        // Tested separately and not as an else: the branch above may just have moved the focus to
        // the bottom line, and the same key press then steps along it.
        if (m_focusLine == rows + 2) m_focused = std::clamp(m_focused + step, kClose, kCancel);
        break;
    }
    case VK_UP:
        if (pageButtons || rows > 0) m_focusLine = std::max(m_focusLine - 1, 1);
        if (m_focusLine <= rows) {
            m_focused = rowButton(m_focusLine);
            RedrawRect(nullptr);
        } else if (m_focusLine == rows + 1) {
            if (pageButtons) {
                m_focused = kNextPage;
            } else {
                m_focusLine = rows;
                m_focused = rowButton(rows);
            }
            RedrawRect(nullptr);
        } else {
            m_focused = kClose;
        }
        break;
    case VK_DOWN:
        m_focusLine = std::min(m_focusLine + 1, rows + 2);
        if (m_focusLine <= rows) {
            m_focused = rowButton(m_focusLine);
            RedrawRect(nullptr);
        } else if (m_focusLine == rows + 1) {
            if (pageButtons) {
                m_focused = kNextPage;
            } else {
                m_focusLine = rows + 2;
                m_focused = kClose;
            }
            RedrawRect(nullptr);
        } else {
            m_focused = kClose;
        }
        break;
    default:
        return false;
    }
    FocusControl(m_focused);
    return true;
}

BOOL CSongsRankList::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CNamedPage::PreTranslateMessage(message);
    ParkMouseCursor();
    if (MoveFocus(UINT(message->wParam))) return TRUE;
    return CNamedPage::PreTranslateMessage(message);
}

// Returns a focus line counted from 1, or 0 for a miss, so callers can test the result directly.
// Entry i stands for row i of the page, which holds while the layout names the clickable column
// once and each drawn row therefore adds one region.
int CSongsRankList::RegionAt(POINT point) const {
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        const RECT& rect = m_regions[i].rect;
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom)
            return int(i) + 1;
    }
    return 0;
}

// The pointer moves the drawn focus line but not the keyboard focus; m_focused stays until an up
// or down arrow goes on from the new line.
void CSongsRankList::OnMouseMove(UINT flags, POINT point) {
    if (const int line = RegionAt(point)) {
        m_focusLine = line;
        RedrawRect(nullptr);
    }
    CNamedPage::OnMouseMove(flags, point);
}

void CSongsRankList::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics != nullptr) DrawRows(*graphics);
}

// Besides painting, this refills m_regions and sets m_rowsShown, so hit tests and arrow keys
// follow the page last drawn. Each column's resId picks what its cell shows.
void CSongsRankList::DrawRows(kvgdi::Graphics& graphics) {
    m_regions.clear();
    const kvgdi::Font font(RankFontFamily().c_str(), float(m_layout.fontSize), kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    const kvgdi::SolidBrush rowBrush{kvgdi::Color(m_layout.rowColour)};
    const kvgdi::SolidBrush focusBrush{kvgdi::Color(m_layout.focusColour)};
    const kvgdi::SolidBrush overflowBrush{kvgdi::Color(kOverflowBrush)};
    const std::vector<const UIStringDef*> columns = Columns(m_records);
    CImageResManager* store = CImageResManager::GetInstance();
    for (int t = 0; t < m_rowsPerPage && m_firstRecord + t < int(m_rows.size()); ++t) {
        const RankRecord& record = m_rows[m_firstRecord + t];
        // Ends as the number of rows on this page. With no row to draw, the value from SetPaging
        // stays.
        m_rowsShown = t + 1;
        const int y = m_layout.RowTop(t);
        const bool focused = m_focusLine == t + 1;
        const kvgdi::SolidBrush& brush = focused ? focusBrush : rowBrush;
        if (focused)
            if (kvgdi::Bitmap* highlight = store->GetImage(kRankFocusPicture))
                graphics.DrawImage(highlight, m_layout.left, y, m_layout.width, m_layout.height);
        const kvgdi::SizeF measured = Measure(graphics, record.RowText(), font);
        for (const UIStringDef* column : columns) {
            const kvgdi::RectF cell = ColumnRect(*column, y, m_layout.height);
            const kvgdi::StringFormat format = ColumnFormat(column->center != 0);
            switch (column->resId) {
            case 1: {
                DrawText(graphics, record.RowText(), font, cell, format, brush);
                ClickRegion region;
                region.rect = RECT{m_layout.left, y, m_layout.left + m_layout.width, y + m_layout.height};
                region.text = record.RowText();
                region.overflow = cell.Width < measured.Width;
                region.overflowBox = kvgdi::RectF(m_layout.left + kOverflowInset, float(y + m_layout.height),
                                                  measured.Width, measured.Height);
                m_regions.push_back(std::move(region));
                break;
            }
            case 2: DrawText(graphics, Number(record.column2), font, cell, format, brush); break;
            case 3: DrawText(graphics, Number(record.column3), font, cell, format, brush); break;
            case 4: {
                // Grade 3 draws the star twice, the second shifted right by the picture's width; a
                // higher grade draws it once, and one below 1 draws nothing.
                const int grade = ScoreToGrade(record.TotalScore());
                const wchar_t* name = grade == 1 ? L"grading\\sun" : grade == 2 ? L"grading\\moon"
                                                                   : grade >= 3 ? L"grading\\star" : nullptr;
                kvgdi::Bitmap* picture = name != nullptr ? store->GetImage(name) : nullptr;
                if (picture == nullptr) break;
                graphics.DrawImage(picture, column->rect.left, y);
                if (grade == 3) graphics.DrawImage(picture, column->rect.left + int(picture->GetWidth()), y);
                break;
            }
            case kButtonColumn:
                if (t < int(m_rowButtons.size()) && m_rowButtons[t]->button) m_rowButtons[t]->button->ShowWindow(SW_SHOW);
                break;
            // Placed by the column's own rectangle and not by the row, so it stays in one spot on
            // the page. The rank is the one the singers' list stored when it was drawn; rebuilding
            // the totals clears it.
            case 7: {
                const kvgdi::Font own(RankFontFamily().c_str(), float(column->fontSize), kvgdi::FontStyleRegular,
                                      kvgdi::UnitPixel);
                const kvgdi::SolidBrush colour{kvgdi::Color(255, column->red, column->green, column->blue)};
                const RECT& r = column->rect;
                DrawText(graphics, Number(TotalPointsOf(m_keyText).rank), own,
                         kvgdi::RectF(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)),
                         format, colour);
                break;
            }
            case 10: {
                const RECT& r = column->rect;
                DrawText(graphics, Number(TotalPointsOf(m_keyText).points), font,
                         kvgdi::RectF(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)),
                         format, brush);
                break;
            }
            default:
                break;
            }
        }
    }
    // Drawn after the rows, because the box lies below the focused row and the next row would
    // otherwise paint over it.
    const int line = m_focusLine;
    if (line >= 1 && line <= int(m_regions.size()) && m_regions[line - 1].overflow) {
        const ClickRegion& region = m_regions[line - 1];
        graphics.FillRectangle(&overflowBrush, region.overflowBox);
        const kvgdi::StringFormat plain = ColumnFormat(false);
        DrawText(graphics, region.text, font, region.overflowBox, plain, focusBrush);
    }
    // Removes buttons left from a fuller page: with 1 row shown, the second button and those after
    // it are hidden.
    HideRowButtons(m_rowsShown);
}

// --- the singers by total points ---

CTotalpointsRankList::CTotalpointsRankList(kvwin::Wnd* parent)
    : CSongsRankList(L"CTotalpointsRankList", parent) {}

void CTotalpointsRankList::SetupTotals() {
    m_rowsPerPage = kDefaultRows;
    ReadLayout();
    if (m_layout.hasItemAttribute) m_rowsPerPage = m_layout.maxRows.value_or(kDefaultRows);
    m_singers.clear();
    for (const auto& entry : TotalPointsMap()) {
        const TotalPointsRecord& record = entry.second;
        // Inserting before the first row with no more points keeps the list falling. Of equal
        // totals the later name in map order goes in front: A, B and C with 30, 10 and 30 points
        // end as C, A, B.
        auto place = std::find_if(m_singers.begin(), m_singers.end(),
                                  [&](const TotalPointsRecord& row) { return row.points <= record.points; });
        m_singers.insert(place, record);
    }
    m_singerFlag = 0;
    SetPaging();
}

void CTotalpointsRankList::OpenSingerList() {
    const int index = m_firstRecord + m_focusLine - 1;
    if (index < 0 || index >= int(m_singers.size())) return;
    auto* list = new CSongsRankList(L"CSongsRankList_singer", GetMainDialog());
    list->FilterBySinger(m_singers[index].singerName);
    OpenOnMainMenu(list, kRankListTemplate);
}

// Treats the ids from kFirstRowButton up to kNextPage as rows, so kNextPage has to lie above them;
// the others go to the base.
void CTotalpointsRankList::OnButtonClick(int id) {
    // Its rows have no score panel.
    if (id >= kFirstRowButton && id < kNextPage) return;
    CSongsRankList::OnButtonClick(id);
}

// Enter opens a singer only while the focus line is on a row; on the button lines it goes on to
// the base page.
BOOL CTotalpointsRankList::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && m_focusLine >= 1 &&
        m_focusLine <= m_rowsShown) {
        OpenSingerList();
        return TRUE;
    }
    return CSongsRankList::PreTranslateMessage(message);
}

void CTotalpointsRankList::OnLButtonDown(UINT flags, POINT point) {
    if (const int line = RegionAt(point)) {
        m_focusLine = line;
        OpenSingerList();
        return;
    }
    CSongsRankList::OnLButtonDown(flags, point);
}

void CTotalpointsRankList::DrawRows(kvgdi::Graphics& graphics) {
    m_regions.clear();
    const kvgdi::SolidBrush rowBrush{kvgdi::Color(m_layout.rowColour)};
    const kvgdi::SolidBrush focusBrush{kvgdi::Color(m_layout.focusColour)};
    const kvgdi::StringFormat format = ColumnFormat(true);
    const std::vector<const UIStringDef*> columns = Columns(m_records);
    kvgdi::Bitmap* mark = CImageResManager::GetInstance()->GetImage(kSingerMark);
    for (int t = 0; t < m_rowsPerPage && m_firstRecord + t < int(m_singers.size()); ++t) {
        const int index = m_firstRecord + t;
        const TotalPointsRecord& singer = m_singers[index];
        m_rowsShown = t + 1;
        const int y = m_layout.RowTop(t);
        const kvgdi::SolidBrush& brush = m_focusLine == t + 1 ? focusBrush : rowBrush;
        // Goes by place in the whole list, not on the page: with fontSize 30 the first singer gets
        // 34, the second 32 and the rest 30.
        const int size = m_layout.fontSize + (index == 0 ? 4 : index == 1 ? 2 : 0);
        const kvgdi::Font font(RankFontFamily().c_str(), float(size), kvgdi::FontStyleRegular, kvgdi::UnitPixel);
        for (const UIStringDef* column : columns) {
            const kvgdi::RectF cell = ColumnRect(*column, y, m_layout.height);
            switch (column->resId) {
            case 1:
                DrawText(graphics, Number(index + 1), font, cell, format, brush);
                // Stored in the shared totals, from which the singer's own page takes the number
                // for its rank cell.
                TotalPointsOf(singer.singerName).rank = index + 1;
                break;
            case 2: {
                if (mark != nullptr && mark->GetHeight() > 0) {
                    const float height = float(m_layout.height);
                    // Scales the mark to the row height, keeping its proportions, with its right
                    // edge 40 past the column's left edge. A 60 by 30 mark in a row 50 high
                    // becomes 100 wide and starts at left - 60.
                    const float width = height * float(mark->GetWidth()) / float(mark->GetHeight());
                    graphics.DrawImage(mark, column->rect.left + 40.0f - width, float(y), width, height);
                }
                DrawText(graphics, singer.singerName, font, cell, format, brush);
                ClickRegion region;
                region.rect = column->rect;
                // The sides come from the column and top and bottom from the row, so a click
                // counts on the name cell only.
                region.rect.top = y;
                region.rect.bottom = y + m_layout.height;
                region.text = singer.singerName;
                region.overflow = cell.Width < Measure(graphics, singer.singerName, font).Width;
                m_regions.push_back(std::move(region));
                break;
            }
            case 3: DrawText(graphics, Number(singer.points), font, cell, format, brush); break;
            default: break;
            }
        }
    }
    HideRowButtons(m_rowsShown);
}
