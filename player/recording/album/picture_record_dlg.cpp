// The photo album maker's life: its place and pictures, its buttons, the mouse, and the
// album it saves.
#include <filesystem>
#include <system_error>

#include "karvo/replace_file.h"
#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/message_map.h"
#include "kvwin/queue.h"
#include "kvwin/rect.h"
#include "kvwin/shell_folders.h"
#include "kvwin/window_api.h"
#include "picture_browser.h"
#include "player/karvona_player_app.h"
#include "player/neighbours/neighbours.h"
#include "recording/photo_album.h"
#include "recording/picture_record_dialog.h"
#include "save_name_dlg.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"

namespace {

// The order of these ids matters: OverButton walks them from the first to one past the last and
// tells the page buttons from the rest by comparing ids.
constexpr int kNextPageButton = 101;
constexpr int kPreviousPageButton = 102;
constexpr int kNextListPageButton = 103;
constexpr int kPreviousListPageButton = 104;
constexpr int kSaveAlbumButton = 105;
constexpr int kTipItem = 1024;
constexpr int kTipMs = 3000;
constexpr unsigned kTipColor = 0xFEFF0000;
// The tip in OnButtonClick spells out this number in its text, so the two have to change together.
constexpr int kFewestPictures = 3;

// OnInitDialog loads just these names into m_pictures, and the drawing code looks its pictures up
// by the same strings; a new one has to be added here too.
const wchar_t* const kMakerPictures[] = {L"Disk",  L"Back",     L"Documents", L"SelectBK",
                                          L"OK",    L"NoCheck",  L"Computer",  L"SongList\\SelectItem_BK"};

}  // namespace

// The name question and the tip are held as callables, and both are tested before use: without
// m_askName a save counts as cancelled, without m_tip nothing is shown. The browser gets the
// function that lists the disks, not a list, and calls it each time the computer is opened.
CPictureRecordDlg::CPictureRecordDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CListBase(IDD, windowName, parent),
      m_browser(std::make_unique<recording::PictureBrowser>(kvwin::GetDesktopFolder(), &kvwin::GetComputerPlaces)) {
    m_layered = 1;
    m_askName = [](CPictureRecordDlg& maker) { return CSaveNameDlg::AskAlbumName(maker); };
    m_tip = [](int item, int displayMs, const std::wstring& text, unsigned argb) {
        player::TheMessageDialogs().ShowTipText(item, displayMs, text, argb);
    };
}

CPictureRecordDlg::~CPictureRecordDlg() = default;

BOOL CPictureRecordDlg::OnInitDialog() {
    CListBase::OnInitDialog();
    SetAutoHide(0, m_idleTimeoutMs);
    const CImageResManager* store = CImageResManager::GetInstance();
    for (const wchar_t* name : kMakerPictures) m_pictures[name] = store->GetImage(name);
    // Nothing is chosen yet, so the list has no pages to turn.
    ShowPageButtons(kNextListPageButton, kPreviousListPageButton, false);
    m_listFocus = false;
    // Start has to come before AfterPlaceChanged, which reads the page count of the place just
    // listed.
    m_browser->Start();
    AfterPlaceChanged();
    const uikit::KitHost& host = uikit::GetKitHost();
    if (host.mainDialog != nullptr && host.mainDialog->GetSafeHwnd() != nullptr) {
        RECT mainClient{};
        host.mainDialog->GetClientRect(&mainClient);
        const UIBackgroundDef& record = BackgroundRecord();
        // Centres the dialog across the main dialog: a client width of 1280 and a record width of
        // 640 put it 320 to the right of the content origin.
        MoveWindow(host.contentOrigin.x + (mainClient.right - record.width) / 2, host.contentOrigin.y + record.top,
                   record.width, record.height, TRUE);
    }
    return TRUE;
}

// Five cells to a row and two rows make up the browser's page of ten. Cell 7 is column 2 of row 1:
// left 55 + 132 = 187, top 76 + 98 = 174. Drawing and mouse handling both use this rectangle, so
// they can't drift apart.
RECT CPictureRecordDlg::CellRect(int cell) const {
    const int left = 55 + (cell % 5) * 66;
    const int top = 76 + (cell / 5) * 98;
    return {left, top, left + 56, top + 68};
}

// Rows touch each other, row 0 ending at 96 where row 1 starts. PtInRect leaves out the bottom
// edge, so a point there belongs to one row only.
RECT CPictureRecordDlg::ListRowRect(int row) const { return {406, 76 + 20 * row, 595, 96 + 20 * row}; }

// The first id decides which flag is set: the grid's for kNextPageButton, the list's for anything
// else. OverButton relies on these flags.
void CPictureRecordDlg::ShowPageButtons(int first, int second, bool shown) {
    for (int id : {first, second}) {
        if (kvwin::Wnd* button = GetDlgItem(id)) {
            button->EnableWindow(shown ? TRUE : FALSE);
            button->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        }
    }
    (first == kNextPageButton ? m_gridButtonsShown : m_listButtonsShown) = shown;
}

// To be called once the browser has moved. The thumbnails are dropped by hand because a new place
// opens on page 1 again, and Thumbnail, which compares page numbers only, could take it for the
// old page.
void CPictureRecordDlg::AfterPlaceChanged() {
    m_thumbnails.clear();
    m_thumbnailPage = -1;
    m_focus = 0;
    m_listFocus = false;
    m_buttonRow = 0;
    ShowPageButtons(kNextPageButton, kPreviousPageButton, m_browser->PageCount() > 1);
    RedrawRect(nullptr);
}

void CPictureRecordDlg::AfterListChanged() {
    ShowPageButtons(kNextListPageButton, kPreviousListPageButton, m_browser->ListPageCount() > 1);
    RedrawRect(nullptr);
}

void CPictureRecordDlg::ShowTip(const std::wstring& text) {
    if (m_tip) m_tip(kTipItem, kTipMs, text, kTipColor);
}

void CPictureRecordDlg::OnButtonClick(int id) {
    switch (id) {
        case kNextPageButton:
        case kPreviousPageButton:
            if (!(id == kNextPageButton ? m_browser->NextPage() : m_browser->PreviousPage())) return;
            // With the focus on a cell or row it returns to the first cell, as the new page may
            // have fewer entries than the old focus index. With the focus on a button it stays
            // there, so the button can be pressed again.
            if (m_buttonRow == 0) {
                m_focus = 0;
                m_listFocus = false;
            }
            RedrawRect(nullptr);
            return;
        case kNextListPageButton:
            if (!m_browser->NextListPage()) return;
            if (m_buttonRow == 0) m_focus = 0;
            RedrawRect(nullptr);
            return;
        case kPreviousListPageButton:
            if (m_browser->PreviousListPage()) RedrawRect(nullptr);
            return;
        case kSaveAlbumButton:
            if (static_cast<int>(m_browser->Chosen().size()) < kFewestPictures) {
                ShowTip(L"提示：必须至少选择3张图片！");
                return;
            }
            // A cancelled or failed save leaves the dialog open with the choice intact.
            if (SaveAlbum()) EndDialog(IDOK);
            return;
        default:
            // Leaving without an album also ends with IDOK, so that code doesn't tell the caller
            // whether one was saved; SaveAlbum sets m_albumName only after its last step succeeds.
            EndDialog(IDOK);
            return;
    }
}

// Asks for the name, composes the pictures in the order chosen, and writes the album file last, so
// the file never lists a picture whose saving failed. Returns false on cancel and at the first
// failure.
bool CPictureRecordDlg::SaveAlbum() {
    EnableWindow(FALSE);
    const std::optional<std::wstring> name = m_askName ? m_askName(*this) : std::nullopt;
    // Enabled again before the answer is looked at, or a cancelled question would leave the maker
    // disabled.
    EnableWindow(TRUE);
    if (!name) return false;
    const std::wstring programFolder = GetExeFolder();
    const CKarvonaPlayerApp* app = GetPlayerApp();
    // One background object serves all the pictures, and ComposeAlbumPhoto updates its size as it
    // goes. Without an app the 640 also selects the VGA background.
    RecordBackground background(app ? app->m_nRecordVideoWidth : 640, app ? app->m_nRecordVideoHeight : 480, programFolder);
    std::error_code error;
    // The error code isn't looked at here; a missing folder shows up as a failed write further
    // down.
    std::filesystem::create_directories(std::filesystem::path(karvo::WideToUtf8(programFolder + L"/Temp")), error);
    std::filesystem::create_directories(std::filesystem::path(karvo::WideToUtf8(programFolder + kPhotoAlbumFolder)), error);
    std::vector<std::wstring> composed;
    const std::vector<std::wstring>& chosen = m_browser->Chosen();
    for (size_t i = 0; i < chosen.size(); ++i) {
        const std::wstring output = recording::ComposedPicturePath(programFolder, *name, i, chosen[i]);
        // An album naming a picture that was never written could not be shown.
        if (!ComposeAlbumPhoto(background, chosen[i], output)) return false;
        composed.push_back(output);
    }
    const std::string albumPath = karvo::WideToUtf8(recording::PhotoAlbumPath(programFolder, *name));
    if (!karvo::ReplaceFileWhole(albumPath, recording::PhotoAlbumText(composed), karvo::FileFlush::ToDisk)) return false;
    m_albumName = *name;
    return true;
}

// ---- mouse ----

LRESULT CPictureRecordDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    static const kvwin::MessageEntry<CPictureRecordDlg> kMessages[] = {
        {WM_MOUSEMOVE, &CPictureRecordDlg::OnMouseMoveMessage},
        {WM_LBUTTONDOWN, &CPictureRecordDlg::OnLButtonDownMessage},
    };
    return kvwin::RouteMessage<CListBase>(this, kMessages, message, wParam, lParam);
}

// Takes a screen point because GetWindowRect answers in screen coordinates. The first button under
// the point decides, and ids with no control are skipped.
bool CPictureRecordDlg::OverButton(POINT screenPoint) {
    for (int id = kNextPageButton; id <= kSaveAlbumButton + 1; ++id) {
        kvwin::Wnd* button = GetDlgItem(id);
        if (button == nullptr) continue;
        RECT rect{};
        button->GetWindowRect(&rect);
        if (!::PtInRect(&rect, screenPoint)) continue;
        const bool pageButton = id <= kPreviousListPageButton;
        // A hidden window still has a rectangle, so the flags from ShowPageButtons are asked
        // instead. The first two ids follow the grid's flag, the next two the list's, and the
        // remaining ones never count as hidden.
        const bool hidden = id <= kPreviousPageButton ? !m_gridButtonsShown : pageButton && !m_listButtonsShown;
        if (hidden) return false;
        FocusButton(pageButton ? 1 : 2, id);
        return true;
    }
    return false;
}

LRESULT CPictureRecordDlg::OnMouseMoveMessage(WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (int cell = 0; cell < m_browser->EntriesOnPage(); ++cell) {
        const RECT rect = CellRect(cell);
        // Focus moves only when something differs, so moving within the focused cell doesn't set
        // it again and again.
        if (::PtInRect(&rect, point) && (m_focus != cell || m_listFocus || m_buttonRow != 0)) FocusCell(cell);
    }
    for (int row = 0; row < m_browser->RowsOnListPage(); ++row) {
        const RECT rect = ListRowRect(row);
        if (::PtInRect(&rect, point) && (m_focus != row || !m_listFocus || m_buttonRow != 0)) FocusListRow(row);
    }
    // The base class still gets the message, whatever was focused here.
    return CListBase::WindowProc(WM_MOUSEMOVE, wParam, lParam);
}

LRESULT CPictureRecordDlg::OnLButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (m_buttonRow == 0 && m_focus >= 0) {
        const RECT focused = m_listFocus ? ListRowRect(m_focus) : CellRect(m_focus);
        // A click on the focused item is turned into the Enter key, so mouse and keyboard share
        // one path. It is posted, not sent, and so runs after this press has been handled. A click
        // outside the focused item posts nothing.
        if (::PtInRect(&focused, point)) PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    }
    return CListBase::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
}
