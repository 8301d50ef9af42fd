/*
 * Runs the album page, which shows either upload tasks read from the upload queue or albums
 * fetched page by page through the main interface. For tasks, m_taskKeys holds the whole list and
 * m_page picks a slice of it; for albums, m_albumPage holds one page, delivered by UM_ALBUM_LIST
 * and kept in m_cache. Mouse moves choose the focus row and the hovered button, and a click posts
 * an Enter key, so both inputs end in ActOnTask or ActOnAlbum. Those read the hover fields, which
 * must be set first. Page turns reach the screen by a posted UM_PAGE_SHOW.
 */
#include "selection/album/my_album_dlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "dialogs/menus.h"
#include "karvonet/main_interface.h"
#include "kvwin/keys.h"
#include "kvwin/rect.h"
#include "kvwin/shell.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "selection/album/album_rows.h"
#include "selection/album/album_uploads.h"
#include "selection/rank_album_templates.h"
#include "uikit/kit_accelerators.h"
#include "uikit/ui_records.h"

namespace {

using selection::StrictlyInside;
using selection::TheAlbumUploads;
using selection::UM_PAGE_SHOW;

constexpr int kFocusAnchor = 300;
constexpr int kNextButton = 301;
constexpr int kPrevButton = 302;
constexpr int kMainMenuButton = 303;
constexpr int kClearButton = 304;
constexpr int kCloseButton = 306;
constexpr UINT kCommandPageDown = 32803;
constexpr UINT kCommandPageUp = 32799;
constexpr int kTipTextItem = 1024;
constexpr int kTipMs = 3000;
constexpr std::uint32_t kDeletedColour = 0xFE1C6AAD;
constexpr std::uint32_t kNotDeletedColour = 0xFEFF0000;
// A cancelled transfer stops on its own thread before the files go.
constexpr auto kCancelSettle = std::chrono::milliseconds(500);
constexpr float kNormalFontPixels = 14.875f;
constexpr float kFocusFontPixels = 15.75f;

// Runs while the base class's arguments are evaluated, so the templates are registered before
// CNamedPage receives the id.
UINT AlbumTemplate() {
    RegisterRankAndAlbumTemplates();
    return player::kAlbumPageTemplate;
}

CMainInterface* MainInterface() {
    CKarvonaPlayerApp* app = GetPlayerApp();
    return app != nullptr ? app->m_pMainInterface : nullptr;
}

}  // namespace

CMyAlbumDlg14::CMyAlbumDlg14(kvwin::Wnd* parent) : CNamedPage(AlbumTemplate(), L"CMyAlbumDlg14", parent) {
    const std::wstring family = GetPlayerApp() != nullptr ? GetPlayerApp()->GetFontName() : uikit::GetApplicationFontName();
    m_normalFont = std::make_unique<kvgdi::Font>(family.c_str(), kNormalFontPixels, kvgdi::FontStyleRegular,
                                                 kvgdi::UnitPixel);
    m_focusFont = std::make_unique<kvgdi::Font>(family.c_str(), kFocusFontPixels, kvgdi::FontStyleRegular,
                                                kvgdi::UnitPixel);
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    m_format.SetFormatFlags(kvgdi::StringFormatFlagsNoWrap);
    m_format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
}

bool CMyAlbumDlg14::HasRecords() { return !TheAlbumUploads().Keys().empty(); }

BOOL CMyAlbumDlg14::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    for (int id : {kNextButton, kPrevButton}) {
        if (kvwin::Wnd* button = GetDlgItem(id)) {
            button->EnableWindow(FALSE);
            button->ShowWindow(SW_HIDE);
        }
    }
    const bool records = HasRecords();
    if (records) {
        m_focusRow = 0;
        Row(0).marked = 1;
        SetFocusRow(0);
    } else {
        m_focusRow = kNoRow;
        if (kvwin::Wnd* anchor = GetDlgItem(kFocusAnchor)) anchor->EnableWindow(FALSE);
        if (kvwin::Wnd* button = GetDlgItem(kMainMenuButton)) button->SetFocus();
    }
    if (CKarvonaPlayerDlg* main = GetMainDialog()) {
        main->m_pAlbumDlg = this;
        m_published = true;
    }
    ReloadList();
    UpdatePageButtons();
    InitToolTip(m_nameTip);
    InitToolTip(m_buttonTip);
    (void)result;
    return records ? TRUE : FALSE;
}

void CMyAlbumDlg14::OnDestroy() {
    CKarvonaPlayerDlg* main = GetMainDialog();
    // The pointer is cleared only while it still names this page; another page may have published
    // itself since, and must stay reachable.
    if (m_published && main != nullptr && main->m_pAlbumDlg == this) main->m_pAlbumDlg = nullptr;
    m_published = false;
    CNamedPage::OnDestroy();
}

void CMyAlbumDlg14::HidePage() {
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
    if (CKarvonaPlayerDlg* main = GetMainDialog()) main->PostMessage(UM_SHOW_MENU_BUTTONS, SW_SHOW);
}

void CMyAlbumDlg14::ReadGeometry() {
    // This record's rect is the first row, not the whole list: its height becomes the row height
    // and m_listRect takes kRowsPerPage of them. A missing record leaves the fields at their
    // former values.
    if (const UIStringDef* list = FindString(5005)) {
        m_listLeft = list->rect.left;
        m_listTop = list->rect.top;
        m_listWidth = list->rect.right - list->rect.left;
        m_rowHeight = list->rect.bottom - list->rect.top;
    }
    if (const UIStringDef* name = FindString(5002)) m_nameWidth = name->rect.right - name->rect.left;
    if (const UIStringDef* time = FindString(5003)) {
        m_timeLeft = time->rect.left;
        m_timeWidth = time->rect.right - time->rect.left;
    }
    m_listRect = RECT{m_listLeft, m_listTop, m_listLeft + m_listWidth, m_listTop + kRowsPerPage * m_rowHeight};
    m_pageNumberRect = RECT{468, 260, 528, 290};
}

// Each rect runs 3 pixels into the next row. With the list at 100 and rows of 30, row 0 covers 100
// to 133 and row 1 starts at 130; OnMouseMove tries row 0 first, so the upper row wins the
// overlap.
RECT CMyAlbumDlg14::RowRect(int row) const {
    const int top = m_listTop + row * m_rowHeight;
    return RECT{m_listLeft, top, m_listRect.right, m_listTop + (row + 1) * m_rowHeight + 3};
}

void CMyAlbumDlg14::ReloadList() {
    if (m_mode == kModeTasks) m_taskKeys = TheAlbumUploads().Keys();
    ReadGeometry();
    ResetPages();
}

void CMyAlbumDlg14::ResetPages() {
    if (HasRecords()) {
        m_page = 1;
        // Rounds up, so one key more than a full page makes a second page. Page 0 of 0, set below,
        // stands for an empty list.
        m_pageCount = (int(m_taskKeys.size()) + kRowsPerPage - 1) / kRowsPerPage;
    } else {
        m_page = 0;
        m_pageCount = 0;
    }
    UpdatePageButtons();
}

void CMyAlbumDlg14::UpdatePageButtons() {
    const bool paging = m_pageCount > 1;
    for (int id : {kNextButton, kPrevButton}) {
        if (kvwin::Wnd* button = GetDlgItem(id)) {
            button->EnableWindow(paging ? TRUE : FALSE);
            button->ShowWindow(paging ? SW_SHOW : SW_HIDE);
        }
    }
}

// Turns forward and wraps: of three pages, page 3 leads to 1. Albums may need the network and go
// through the cache; the tasks are all in m_taskKeys, so a repaint is enough.
void CMyAlbumDlg14::NextPage() {
    if (m_pageCount == 1) return;
    if (m_mode == kModeAlbums) {
        m_page = m_page >= m_pageCount ? 1 : m_page + 1;
        RequestAlbumPage();
        return;
    }
    m_page = m_page == m_pageCount ? 1 : m_page + 1;
    PostMessage(UM_PAGE_SHOW);
}

void CMyAlbumDlg14::PrevPage() {
    if (m_pageCount == 1) return;
    if (m_mode == kModeAlbums) {
        m_page = m_page <= 1 ? m_pageCount : m_page - 1;
        RequestAlbumPage();
        return;
    }
    m_page = m_page == 1 ? m_pageCount : m_page - 1;
    PostMessage(UM_PAGE_SHOW);
}

void CMyAlbumDlg14::RequestAlbumPage() {
    if (auto cached = m_cache.find(m_page); cached != m_cache.end()) {
        m_albumPage = cached->second;
        PostMessage(UM_PAGE_SHOW);
        return;
    }
    // m_page is 0 after an empty task list or after the last album of page 1 was deleted, while
    // album pages count from 1.
    if (m_page == 0) m_page = 1;
    SendAlbumRequest();
}

void CMyAlbumDlg14::SendAlbumRequest() {
    if (CMainInterface* main = MainInterface()) main->GetAlbumInfo(m_page, kRowsPerPage);
}

void CMyAlbumDlg14::ClearRowMark() {
    if (auto row = m_rows.find(m_focusRow); row != m_rows.end()) row->second.marked = 0;
}

void CMyAlbumDlg14::SetFocusRow(int row) {
    // Must run before m_focusRow changes, because ClearRowMark finds the old row through it;
    // otherwise two rows would be drawn as focused.
    ClearRowMark();
    m_previousFocusRow = m_focusRow;
    m_focusRow = row;
    Row(row).marked = 1;
    if (GetSafeHwnd() != nullptr) RedrawRect(&m_listRect);
}

void CMyAlbumDlg14::ClampTaskFocus() {
    const int first = (m_page - 1) * kRowsPerPage;
    // A short last page pulls the focus up: with two keys on it, row 4 becomes row 1. A page
    // without keys gives a negative row, which the clamp turns into 0.
    if (first + m_focusRow >= int(m_taskKeys.size())) m_focusRow = int(m_taskKeys.size()) - first - 1;
    m_focusRow = std::clamp(m_focusRow, 0, kRowsPerPage - 1);
}

void CMyAlbumDlg14::OnPageDown() {
    // Clears the mark while m_focusRow still names the old row; the next line changes the field
    // directly, and SetFocusRow would then miss the row that was marked.
    ClearRowMark();
    if (m_focusRow < kNoRow) m_focusRow = 0;
    if (m_mode == kModeAlbums) {
        m_page = m_page >= m_pageCount ? 1 : m_page + 1;
        // The page commands ask the server again each time, whereas NextPage and PrevPage use a
        // cached page if there is one.
        SendAlbumRequest();
    } else {
        NextPage();
        if (m_focusRow < kNoRow) ClampTaskFocus();
    }
    SetFocusRow(m_focusRow);
}

void CMyAlbumDlg14::OnPageUp() {
    ClearRowMark();
    if (m_mode == kModeAlbums) {
        if (m_pageCount != 1) {
            m_page = m_page <= 1 ? m_pageCount : m_page - 1;
            SendAlbumRequest();
        }
    } else {
        if (m_focusRow < kNoRow) m_focusRow = 0;
        PrevPage();
        if (m_focusRow < kNoRow) ClampTaskFocus();
    }
    SetFocusRow(m_focusRow);
}

// The back and escape commands toggle the menu. The Escape key is different: PreTranslateMessage
// catches it and closes the page.
void CMyAlbumDlg14::OnBack() {
    if (IsMenuPageVisible()) ::HideMenus();
    else ::ShowMenuForPlayState();
}

BOOL CMyAlbumDlg14::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kCommandPageDown: OnPageDown(); return TRUE;
    case kCommandPageUp: OnPageUp(); return TRUE;
    case kCommandBack:
    case kCommandEscape: OnBack(); return TRUE;
    default: return CNamedPage::OnCommand(wParam, lParam);
    }
}

void CMyAlbumDlg14::OnButtonClick(int id) {
    switch (id) {
    case kNextButton: NextPage(); break;
    case kPrevButton: PrevPage(); break;
    case kMainMenuButton: ::ShowMainMenu(); break;
    case kClearButton: {
        if (CKarvonaPlayerDlg* main = GetMainDialog()) main->PostMessage(UM_SHOW_MENU_BUTTONS, SW_SHOW);
        player::Menus& menus = player::TheMenus();
        menus.Clear(menus.MenuState() == player::kMenuStateMain ? player::kMainMenuStack : player::kSingMenuStack);
        break;
    }
    case kCloseButton: ClosePage(); break;
    default: break;
    }
}

LRESULT CMyAlbumDlg14::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UM_PAGE_SHOW: PageShow(); return 0;
    case UM_UPLOAD_PROGRESS:
        if (m_mode == kModeTasks) PostMessage(UM_PAGE_SHOW);
        return 0;
    case UM_ALBUM_ADDED: OnAlbumAdded(); return 0;
    case UM_ALBUM_DELETED: OnAlbumDeleted(int(wParam)); return 0;
    case UM_ALBUM_LIST: OnAlbumList(reinterpret_cast<std::vector<AlbumMicRecord>*>(wParam)); return 0;
    default: return CNamedPage::WindowProc(message, wParam, lParam);
    }
}

void CMyAlbumDlg14::PageShow() {
    if (m_focusRow < kNoRow) SetFocusRow(m_focusRow);
    if (GetSafeHwnd() == nullptr) return;
    RedrawRect(&m_listRect);
    RedrawRect(&m_pageNumberRect);
}

void CMyAlbumDlg14::OnAlbumAdded() {
    // A new album can shift rows across pages, so the cached pages may be stale.
    m_cache.clear();
    ReloadList();
    SendMessage(UM_UPLOAD_PROGRESS, 0, 0);
}

void CMyAlbumDlg14::OnAlbumDeleted(int result) {
    // Asked for on failure too: ActOnAlbum has already taken the row out and emptied the cache, so
    // only a fresh page shows what the server holds.
    RequestAlbumPage();
    if (result == 0) player::TheMessageDialogs().ShowTipText(kTipTextItem, kTipMs, L"专辑删除成功", kDeletedColour);
    else player::TheMessageDialogs().ShowTipText(kTipTextItem, kTipMs, L"专辑删除失败", kNotDeletedColour);
}

void CMyAlbumDlg14::OnAlbumList(std::vector<AlbumMicRecord>* rows) {
    // The vector is the page's from here on, whatever it holds.
    std::unique_ptr<std::vector<AlbumMicRecord>> owned(rows);
    // Cleared before the checks, so a null, empty or refused reply leaves no rows, while m_page
    // and m_pageCount keep their values.
    m_albumPage.clear();
    const RECT uploading = UploadingTab();
    const RECT uploaded = UploadedTab();
    RedrawRect(&uploading);
    RedrawRect(&uploaded);
    if (!owned || owned->empty()) return;
    const AlbumMicRecord& first = owned->front();
    // The header is the server's word: one that cannot be a page of its list is a failed reply.
    if (!selection::IsSoundAlbumHeader(first.currentPage, first.pageTotal)) return;
    m_page = first.currentPage;
    m_pageCount = first.pageTotal;
    // Copied into the cache before the move below empties the vector. Only checked page numbers of
    // 1 or more become keys, so page 0 never hits the cache.
    m_cache[m_page] = *owned;
    m_albumPage = std::move(*owned);
    UpdatePageButtons();
    PostMessage(UM_PAGE_SHOW);
}

void CMyAlbumDlg14::SetTip(kvwin::ToolTip& tip, const std::wstring& text) {
    std::wstring& current = &tip == &m_nameTip ? m_nameTipText : m_buttonTipText;
    current = text;
    if (tip.GetSafeHwnd() != nullptr) tip.UpdateTipText(text.c_str(), this);
}

BOOL CMyAlbumDlg14::PreTranslateMessage(MSG* message) {
    // Both tips see each message first, since a tooltip control needs relayed mouse messages to
    // time its showing; the returns below come after.
    if (m_nameTip.GetSafeHwnd() != nullptr) m_nameTip.RelayEvent(message);
    if (m_buttonTip.GetSafeHwnd() != nullptr) m_buttonTip.RelayEvent(message);
    if (message->message != WM_KEYDOWN) return CNamedPage::PreTranslateMessage(message);
    ResetIdleTimer();
    SetTip(m_nameTip, L"");
    SetTip(m_buttonTip, L"");
    const UINT key = UINT(message->wParam);
    if (key == VK_ESCAPE) {
        ClosePage();
        return TRUE;
    }
    const bool act = key == VK_RETURN || key == 'P' || key == VK_F1;
    if (!act || m_focusRow < 0 || m_focusRow >= kNoRow) return CNamedPage::PreTranslateMessage(message);
    if (m_mode == kModeTasks) {
        const std::size_t position = std::size_t((m_page - 1) * kRowsPerPage + m_focusRow);
        if (m_page < 1 || position >= m_taskKeys.size()) return CNamedPage::PreTranslateMessage(message);
        ActOnTask();
        return TRUE;
    }
    if (m_albumPage.empty() || m_focusRow >= int(m_albumPage.size())) return CNamedPage::PreTranslateMessage(message);
    ActOnAlbum();
    return TRUE;
}

// Acts on the button the pointer last hovered or clicked. Which key was pressed plays no part:
// Enter, P and F1 do the same.
void CMyAlbumDlg14::ActOnTask() {
    selection::AlbumUploads& uploads = TheAlbumUploads();
    const std::wstring key = m_taskKeys[std::size_t((m_page - 1) * kRowsPerPage + m_focusRow)];
    const std::optional<selection::AlbumUploadRecord> record = uploads.GetRecord(key);
    if (!record) return;
    uploads.SaveRecordList();
    if (m_hoveredTask == selection::kBtnPause) {
        uploads.PauseUpload();
        // The record is a copy from before the pause, so a task that was uploading stays paused;
        // one that was not starts or resumes if the queue is idle.
        if (!uploads.IsBusy() && !record->uploading) {
            if (record->uploadId == 0) {
                uploads.StartUpload(key);
            } else {
                // An id other than 0 goes straight to the transfer, past the queue, so the busy
                // flag is raised here first.
                uploads.SetBusy(true);
                uploads.SongFileUpload(record->uploadId, record->filePath);
            }
        }
        RedrawRect(nullptr);
    } else if (m_hoveredTask == selection::kBtnTaskDel) {
        if (record->uploading) {
            uploads.CancelUpload();
            uploads.SetBusy(false);
        }
        uploads.SaveRecordList();
        std::this_thread::sleep_for(kCancelSettle);
        // The record goes only after the wait, and ReloadList comes last because it rereads the
        // keys and returns to page 1.
        uploads.DeleteRecord(key);
        ReloadList();
        RedrawRect(nullptr);
    }
}

void CMyAlbumDlg14::ActOnAlbum() {
    const AlbumMicRecord record = m_albumPage[std::size_t(m_focusRow)];
    const int albumId = selection::AlbumIdOf(record.PLAYID);
    if (m_hoveredAlbum == selection::kBtnPlay) {
        CKarvonaPlayerApp* app = GetPlayerApp();
        if (app == nullptr) return;
        wchar_t tail[48];
        // User 7 and album 12 give 7/12.shtml. Both ids pass AlbumIdOf, so at most 29 characters
        // are written and the buffer of 48 holds them.
        std::swprintf(tail, 48, L"%d/%d.shtml", selection::AlbumIdOf(app->m_strUserID), albumId);
        kvwin::OpenWebAddress((app->m_serviceAddresses[12] + tail).c_str());
    } else if (m_hoveredAlbum == selection::kBtnShare) {
        // The runner is empty until SetShareRunner is called; the button then does nothing.
        if (const selection::ShareRunner& share = selection::TheShareRunner())
            share(record.ALBUMNAME, albumId);
    } else if (m_hoveredAlbum == selection::kBtnDel) {
        if (CMainInterface* main = MainInterface()) main->DeleteAlbumInfo(record.PLAYID);
        // The row goes at once, without waiting for the server; UM_ALBUM_DELETED later asks for
        // the page again.
        m_albumPage.erase(m_albumPage.begin() + m_focusRow);
        if (m_albumPage.empty()) {
            // The page has no rows left, so page 3 becomes 2; page 1 becomes 0, which
            // RequestAlbumPage turns back into 1.
            --m_page;
            m_pageCount = 1;
        }
        m_cache.clear();
        RedrawRect(nullptr);
    }
}

void CMyAlbumDlg14::OnMouseMove(UINT flags, POINT point) {
    // Only rows painted last time are tried; DrawRowTexts sets their rects and texts.
    for (int row = 0; row < m_rowsDrawn; ++row) {
        if (!StrictlyInside(Row(row).rect, point)) continue;
        if (m_focusRow == kNoRow)
            if (kvwin::Wnd* anchor = GetDlgItem(kFocusAnchor)) anchor->SetFocus();
        if (m_mode == kModeAlbums) {
            m_hoveredAlbum = selection::RowButtonAt(selection::AlbumRowButtons(), point.x);
            SetFocusRow(row);
            // The drawing measures a name only in a focused row, so this flag says nothing until
            // the row has been focused and painted.
            SetTip(m_nameTip, Row(row).truncated ? Row(row).text : L"");
            return;
        }
        const std::size_t position = std::size_t((m_page - 1) * kRowsPerPage + row);
        const std::optional<selection::AlbumUploadRecord> record =
            position < m_taskKeys.size() ? TheAlbumUploads().GetRecord(m_taskKeys[position]) : std::nullopt;
        // A task can vanish from the queue after the keys were read; its row then takes no focus.
        if (!record) continue;
        m_hoveredTask = selection::RowButtonAt(selection::TaskRowButtons(), point.x);
        if (m_hoveredTask.empty()) {
            SetTip(m_buttonTip, L"");
        } else if (m_hoveredTask == selection::kBtnPause || m_hoveredTask == selection::kBtnReupload) {
            // kBtnPause and kBtnReupload share one span, so x cannot tell them apart; the record's
            // state names the button.
            m_hoveredTask = record->uploading ? selection::kBtnPause : selection::kBtnReupload;
            SetTip(m_buttonTip, record->uploading ? L"暂停上传" : L"续传文件");
        } else if (m_hoveredTask == selection::kBtnTaskDel) {
            SetTip(m_buttonTip, L"删除任务");
        } else if (m_hoveredTask == selection::kBtnSongInfo) {
            SetTip(m_buttonTip, record->songName + L" " + record->timeText);
        } else if (record->attempts >= 3) {
            SetTip(m_buttonTip, L"请稍候上传该文件");
        }
        SetFocusRow(row);
        return;
    }
    SetTip(m_nameTip, L"");
    SetTip(m_buttonTip, L"");
    // With no hovered button, ActOnTask finds neither pause nor delete and changes no task.
    m_hoveredTask.clear();
    CNamedPage::OnMouseMove(flags, point);
}

void CMyAlbumDlg14::OnLButtonDown(UINT flags, POINT point) {
    const RECT uploading = UploadingTab();
    const RECT uploaded = UploadedTab();
    if (::PtInRect(&uploading, point)) {
        m_cache.clear();
        ReloadList();
        m_mode = kModeTasks;
        PostMessage(UM_PAGE_SHOW);
        RedrawRect(&uploading);
        RedrawRect(&uploaded);
    } else if (::PtInRect(&uploaded, point)) {
        m_mode = kModeAlbums;
        RequestAlbumPage();
        RedrawRect(&uploading);
        RedrawRect(&uploaded);
    } else if (m_focusRow < kNoRow) {
        const RECT row = RowRect(m_focusRow);
        if (point.y > row.top && point.y < row.bottom) {
            const std::wstring button = selection::RowButtonAt(
                m_mode == kModeAlbums ? selection::AlbumRowButtons() : selection::TaskRowButtons(),
                point.x);
            if (!button.empty()) {
                (m_mode == kModeAlbums ? m_hoveredAlbum : m_hoveredTask) = button;
                // Posted as a key so the click passes the same bounds checks in
                // PreTranslateMessage; the hover field is set first because the handler reads it.
                PostMessage(WM_KEYDOWN, VK_RETURN);
            }
        }
    }
    CNamedPage::OnLButtonDown(flags, point);
}
