/*
 * Lets the member choose the background for recording: music video, animation, camera or a photo
 * album. m_focusItem names the focused item, while m_albumCursor and m_albumAction narrow that to
 * an album row and its button. Mouse moves and arrow keys change these three, Enter acts on them,
 * and a click becomes a posted Enter so that both take one path. The choice is written to the app
 * object at once, before OK is pressed. OnInitDialog has to fill the rectangles before hit tests
 * and drawing can work.
 */
#include "selection/background/bk_of_song_set_dlg.h"

#include <cstdio>
#include <utility>

#include "dialogs/page_placement.h"
#include "karvo/media/capture_interfaces.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/rect.h"
#include "kvwin/window_api.h"
#include "player/neighbours/song_selection.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "selection/background/photo_albums.h"
#include "selection/rank_album_templates.h"
#include "selection/selection_common.h"
#include "uikit/image_res_manager.h"

namespace {

constexpr float kItemFontPixels = 16.25f;
constexpr float kRowFontPixels = 12.5f;
constexpr const wchar_t* kBackgroundFocus = L"SongList\\SelectItem_BK";
constexpr const wchar_t* kMarkPicture = L"BKOfSongSet\\选中";
constexpr const wchar_t* kCheckFramePicture = L"BKOfSongSet\\框架";
constexpr const wchar_t* kDeleteNormal = L"BKOfSongSet\\CommBtn_删除_normal";
constexpr const wchar_t* kDeleteOver = L"BKOfSongSet\\CommBtn_删除_over";
constexpr const wchar_t* kUseNormal = L"BKOfSongSet\\CommBtn_选用_normal";
constexpr const wchar_t* kUseOver = L"BKOfSongSet\\CommBtn_选用_over";
constexpr const wchar_t* kAskTip = L"选中后，每次录制歌曲前，重新选择一次背景";

constexpr int kModeCamera = 1;
constexpr int kModeAnimation = 2;
constexpr int kModeAlbum = 3;
constexpr int kModeMusicVideo = 4;

struct ItemSource {
    const wchar_t* key;
    const wchar_t* text;
    int mode;
};
// The order matters: an index here is also the value of m_focusItem and the place in m_items. The
// key finds the item's rectangle in the page's records. The last entry is a check box and not a
// background, and its mode 0 matches none of the four modes.
constexpr ItemSource kItemSources[CBKOfSongSetDlg::kItemCount] = {
    {L"RectFlashMV", L"KarvoMV【默认】", kModeMusicVideo},
    {L"RectFlashBtn", L"Karvo动画", kModeAnimation},
    {L"RectFlashCam", L"摄像头", kModeCamera},
    {L"RectFlashPic", L"您自选的照片", kModeAlbum},
    {L"Rect", L"录歌前提醒", 0},
};

// A function-local static is built on first use, so the slot can be filled at any point of
// start-up. It is empty until SetAlbumMaker runs, which MakeNewAlbum checks.
CBKOfSongSetDlg::AlbumMaker& AlbumMakerSlot() {
    static CBKOfSongSetDlg::AlbumMaker maker;
    return maker;
}

// Called from the constructor's initialiser list, so the templates are registered before the base
// class receives the id.
UINT BackgroundTemplate() {
    RegisterRankAndAlbumTemplates();
    return player::kBackgroundSettingsTemplate;
}

CKarvonaPlayerApp* App() { return GetPlayerApp(); }
int CurrentMode() { return App() != nullptr ? App()->m_nBackgroundMode : kModeMusicVideo; }
void SetCurrentMode(int mode) {
    if (CKarvonaPlayerApp* app = App()) app->m_nBackgroundMode = mode;
}

kvgdi::Bitmap* BackgroundPicture(const wchar_t* name) { return CImageResManager::GetInstance()->GetImage(name); }

void DrawStretched(kvgdi::Graphics& graphics, const wchar_t* name, float x, float y, float width, float height) {
    if (kvgdi::Bitmap* picture = BackgroundPicture(name)) graphics.DrawImage(picture, x, y, width, height);
}

}  // namespace

void CBKOfSongSetDlg::SetAlbumMaker(AlbumMaker maker) { AlbumMakerSlot() = std::move(maker); }

CBKOfSongSetDlg::CBKOfSongSetDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(BackgroundTemplate(), windowName, parent) {
    for (int i = 0; i < kItemCount; ++i) {
        m_items[i].text = kItemSources[i].text;
        m_items[i].mode = kItemSources[i].mode;
    }
    // Label 0 belongs to the row that makes an album; label n goes before the name of album n, so
    // the labels must reach as far as kAlbumSlots.
    m_rowLabels = {L"新建相册", L"相册1", L"相册2", L"相册3", L"相册4"};
    m_expanded = CurrentMode() == kModeAlbum;
    const std::wstring family = App() != nullptr ? App()->GetFontName() : uikit::GetApplicationFontName();
    m_itemFont = std::make_unique<kvgdi::Font>(family.c_str(), kItemFontPixels, kvgdi::FontStyleRegular,
                                               kvgdi::UnitPixel);
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    m_format.SetFormatFlags(kvgdi::StringFormatFlagsNoClip);
    m_format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
}

BOOL CBKOfSongSetDlg::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    SetAutoHide(0, 5000);
    LoadAlbumNames();
    FocusControl(kFocusAnchor);
    m_choiceArea = RECT{56, 62, 375, 356};
    for (int i = 0; i < kItemCount; ++i) {
        const UIStringDef* element = m_records.FindStringByKey(kItemSources[i].key);
        m_items[i].rect = element != nullptr ? element->rect : RECT{};
    }
    // The record gives the first row and the others are stacked below it without a gap. With a
    // first row from 200 to 224, row 2 runs from 248 to 272. There is one row more than there are
    // album slots, because row 0 makes a new album.
    if (const UIStringDef* first = m_records.FindStringByKey(L"RectPic")) {
        const int height = first->rect.bottom - first->rect.top;
        for (int row = 0; row <= kAlbumSlots; ++row) {
            m_albumRows[row] = first->rect;
            m_albumRows[row].top += row * height;
            m_albumRows[row].bottom += row * height;
        }
    }
    // Shows the message for the stored mode and, for the camera, looks for the device again; for
    // an album it does nothing.
    SelectMode(CurrentMode());
    InitToolTip(m_toolTip);
    player::dialogs::PlaceOverMainDialog(*this);
    (void)result;
    return FALSE;   // the focus is set
}

// The limit passed to ListPhotoAlbums keeps the count within kAlbumSlots, which the copy into the
// fixed array relies on.
void CBKOfSongSetDlg::LoadAlbumNames() {
    const std::vector<std::wstring> names = selection::ListPhotoAlbums(kAlbumSlots);
    m_albumNames = {};
    m_albumCount = int(names.size());
    for (int i = 0; i < m_albumCount; ++i) m_albumNames[i] = names[i];
}

// Stores the mode and shows its message, but the mark moves only when the caller redraws the
// choice area. Album mode is set in UseAlbum, which has the album name to go with it.
void CBKOfSongSetDlg::SelectMode(int mode) {
    switch (mode) {
    case kModeCamera:
        SetCurrentMode(kModeCamera);
        m_expanded = false;
        if (::HasVideoCaptureDevice()) {
            ShowMessage(L"摄像头已安装！");
        } else {
            ShowMessage(L"未安装摄像头,重新选择默认选项");
            // The camera stays the stored mode while this timer runs, which gives the device time
            // to appear; OnTimer then looks again.
            SetTimer(kTimerCameraRecheck, kCameraRecheckMs);
        }
        break;
    case kModeAnimation:
        SetCurrentMode(kModeAnimation);
        ShowMessage(L"Karvo精美动画");
        break;
    case kModeMusicVideo:
        SetCurrentMode(kModeMusicVideo);
        ShowMessage(L"Karvo精美真人MV");
        break;
    default:   // an album becomes the background only by choosing one
        break;
    }
}

void CBKOfSongSetDlg::ShowMessage(const std::wstring& text) {
    UIStringDef* element = m_records.FindStringByKey(L"MSGTXT");
    if (element == nullptr) return;
    element->text = text;
    if (GetSafeHwnd() != nullptr) RedrawRect(&element->rect);
}

void CBKOfSongSetDlg::OnTimer(UINT_PTR id) {
    if (id != kTimerCameraRecheck) {
        CNamedPage::OnTimer(id);
        return;
    }
    // A window timer repeats until it is killed, so killing it first makes this a single check.
    KillTimer(kTimerCameraRecheck);
    if (::HasVideoCaptureDevice()) {
        ShowMessage(L"摄像头已安装！");
        return;
    }
    // The mark moves to another item here, so a wider redraw is needed besides the one ShowMessage
    // does for its own text.
    SetCurrentMode(kModeAnimation);
    ShowMessage(L"Karvo精美动画");
    RedrawRect(nullptr);
}

void CBKOfSongSetDlg::OnButtonClick(int id) {
    if (id != kOkButton) return;
    kvwin::Dialog::OnOK();
    ClosePage();
}

void CBKOfSongSetDlg::FocusControl(int id) {
    if (kvwin::Wnd* control = GetDlgItem(id)) control->SetFocus();
}

void CBKOfSongSetDlg::RedrawChoiceArea() {
    if (GetSafeHwnd() != nullptr) RedrawRect(&m_choiceArea);
}

// The list stays open while an album is the background, so that leaving the photo item does not
// hide the marked album.
void CBKOfSongSetDlg::Collapse() {
    if (CurrentMode() != kModeAlbum) m_expanded = false;
}

void CBKOfSongSetDlg::SetToolTipText(const std::wstring& text) {
    if (text == m_toolTipText) return;
    m_toolTipText = text;
    if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.UpdateTipText(text.c_str(), this);
}

BOOL CBKOfSongSetDlg::PreTranslateMessage(MSG* message) {
    if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.RelayEvent(message);
    if (message->message == WM_MOUSEMOVE) {
        kvwin::Wnd* ok = GetDlgItem(kOkButton);
        RECT okRect{};
        POINT cursor{};
        // The button is a window of its own and receives the moves over it, so they are caught
        // here and not in OnMouseMove. Cursor and rectangle are both in screen coordinates.
        if (ok != nullptr && ::GetCursorPos(&cursor)) {
            ok->GetWindowRect(&okRect);
            if (::PtInRect(&okRect, cursor)) {
                ok->SetFocus();
                m_focusItem = kOkByMouse;
                m_albumCursor = -1;
                RedrawChoiceArea();
                return TRUE;
            }
        }
        return CNamedPage::PreTranslateMessage(message);
    }
    // Keys that OnKey declines go on to the base class. A handled key may have changed the focus,
    // the mode or the list, so the choice area is repainted here, once, for all of them.
    if (message->message == WM_KEYDOWN && OnKey(UINT(message->wParam))) {
        RedrawChoiceArea();
        return TRUE;
    }
    return CNamedPage::PreTranslateMessage(message);
}

// The focus goes round a ring of six places: the five items and the OK button. While the album
// list is open, the photo item holds a second walk over rows 0 to m_albumCount, and the ring
// continues when the cursor runs off either end.
bool CBKOfSongSetDlg::OnKey(UINT key) {
    const bool inAlbumList = m_focusItem == kPhotoItem && m_expanded;
    switch (key) {
    case VK_RETURN:
        // Enter() has no case for the OK button, so the key is passed on to the base class.
        if (m_focusItem == kOkByKey || m_focusItem == kOkByMouse) return false;
        Enter();
        return true;
    case VK_ESCAPE:
        ClosePage();
        return true;
    case VK_LEFT:
    case VK_RIGHT:
        // Row 0 has no buttons to choose between. On the other rows 0 and 1 swap, and -1, left by
        // a mouse outside both buttons, becomes 0.
        if (m_focusItem == kPhotoItem && m_albumCursor != 0) m_albumAction = m_albumAction == 0 ? 1 : 0;
        return true;
    case VK_UP:
        if (inAlbumList) {
            if (m_albumCursor == 0) {
                Collapse();
                m_focusItem = 2;
                m_albumCursor = -1;
            } else {
                --m_albumCursor;
            }
            return true;
        }
        // Adding 5 steps back by one without going negative: 0 gives 5, and 3 gives 2.
        m_focusItem = (m_focusItem + 5) % 6;
        // The photo item is entered from below here, so the cursor starts on the last row,
        // m_albumCount; VK_DOWN enters from above and starts on row 0.
        if (m_focusItem == kOkByKey) FocusControl(kOkButton);
        else if (m_focusItem == kAskItem) FocusControl(kFocusAnchor);
        else if (m_focusItem == kPhotoItem) m_albumCursor = m_albumCount;
        return true;
    case VK_DOWN:
        if (inAlbumList) {
            if (m_albumCursor == m_albumCount) {
                Collapse();
                m_focusItem = kAskItem;
                m_albumCursor = -1;
            } else {
                ++m_albumCursor;
            }
            return true;
        }
        m_focusItem = (m_focusItem + 1) % 6;
        if (m_focusItem == kOkByKey) FocusControl(kOkButton);
        else if (m_focusItem == 0) FocusControl(kFocusAnchor);
        else if (m_focusItem == kPhotoItem) m_albumCursor = 0;
        return true;
    default:
        return false;
    }
}

void CBKOfSongSetDlg::Enter() {
    switch (m_focusItem) {
    case 0:
    case 1:
    case 2:
        SelectMode(m_items[m_focusItem].mode);
        m_expanded = false;
        break;
    case kPhotoItem:
        EnterPhotoItem();
        break;
    case kAskItem:
        if (CKarvonaPlayerApp* app = App()) app->m_bAskBackground = app->m_bAskBackground ? 0 : 1;
        break;
    default:
        break;
    }
}

// The first Enter opens the list with the cursor on row 0; later ones act on the cursor's row. Row
// n stands for m_albumNames[n - 1], so row 2 with action 0 calls UseAlbum(1). Action -1 does
// nothing, and neither does row 0 once the slots are full.
void CBKOfSongSetDlg::EnterPhotoItem() {
    if (m_albumCount > 0) {
        wchar_t status[32];
        std::swprintf(status, 32, L"%d相册可用", m_albumCount);
        ShowMessage(status);
    } else {
        ShowMessage(L"没有可用相册");
    }
    if (!m_expanded) {
        m_expanded = true;
        m_albumCursor = 0;
        return;
    }
    if (m_albumCursor == 0) {
        if (m_albumCount < kAlbumSlots) MakeNewAlbum();
        return;
    }
    if (m_albumCursor < 1 || m_albumCursor > m_albumCount) return;
    if (m_albumAction == 0) UseAlbum(m_albumCursor - 1);
    else if (m_albumAction == 1) DeleteAlbum(m_albumCursor - 1);
}

// Runs the maker with this page hidden and the main dialog disabled. Both calls must be undone
// afterwards, or the main dialog would take no more input. An empty name means that there is no
// album to add.
void CBKOfSongSetDlg::MakeNewAlbum() {
    if (!AlbumMakerSlot()) return;
    CKarvonaPlayerDlg* main = GetMainDialog();
    ShowWindow(SW_HIDE);
    if (main != nullptr) main->EnableWindow(FALSE);
    const std::wstring name = AlbumMakerSlot()(*this);
    if (main != nullptr) main->EnableWindow(TRUE);
    ShowWindow(SW_SHOW);
    // The count is also the index of the first free slot, hence the limit. The new name goes last
    // for now; the folder listing is sorted, so it may have another row when the page next opens.
    if (!name.empty() && m_albumCount < kAlbumSlots) m_albumNames[m_albumCount++] = name;
}

void CBKOfSongSetDlg::UseAlbum(int index) {
    CKarvonaPlayerApp* app = App();
    if (app == nullptr) return;
    SetCurrentMode(kModeAlbum);
    app->m_strPhotoAlbum = m_albumNames[index];
    app->LoadPhotoAlbumFile(app->m_strPhotoAlbum);
}

void CBKOfSongSetDlg::DeleteAlbum(int index) {
    // A file that stays keeps its row: the member sees what is really there.
    if (!selection::DeletePhotoAlbum(m_albumNames[index])) return;
    // Closes the gap: deleting index 1 of A, B, C, D gives A, C, D, D, and the last slot is then
    // cleared to drop the copy.
    for (int i = index; i + 1 < kAlbumSlots; ++i) m_albumNames[i] = m_albumNames[i + 1];
    m_albumNames[kAlbumSlots - 1].clear();
    --m_albumCount;
    // The cursor steps to the row above; from row 1 it lands on row 0, which exists even with no
    // albums.
    --m_albumCursor;
    if (m_albumCount == 0) SetCurrentMode(kModeMusicVideo);
}

void CBKOfSongSetDlg::OnMouseMove(UINT flags, POINT point) {
    for (int i = 0; i < kItemCount; ++i) {
        if (!selection::StrictlyInside(m_items[i].rect, point)) continue;
        FocusControl(kFocusAnchor);
        m_focusItem = i;
        SetToolTipText(i == kAskItem ? kAskTip : L"");
        m_albumCursor = i == kPhotoItem ? 0 : -1;
        if (i != kPhotoItem) Collapse();
        RedrawChoiceArea();
        return;
    }
    SetToolTipText(L"");
    if (m_expanded) {
        for (int row = 0; row <= m_albumCount; ++row) {
            const RECT& rect = m_albumRows[row];
            if (!::PtInRect(&rect, point)) continue;
            m_focusItem = kPhotoItem;
            m_albumCursor = row;
            if (row > 0) {
                // The last 60 pixels of a row belong to the delete button and the 60 before them
                // to the use button. With a right edge at 375, x from 255 to 314 gives 0, x from
                // 315 to 374 gives 1, and anything further left gives -1.
                if (point.x >= rect.right - 120 && point.x < rect.right - 60) m_albumAction = 0;
                else if (point.x >= rect.right - 60 && point.x < rect.right) m_albumAction = 1;
                else m_albumAction = -1;
            }
            FocusControl(kFocusAnchor);
            RedrawChoiceArea();
            return;
        }
    }
    CNamedPage::OnMouseMove(flags, point);
}

void CBKOfSongSetDlg::OnLButtonDown(UINT flags, POINT point) {
    if (::PtInRect(&m_choiceArea, point)) {
        if (m_focusItem >= 0 && m_focusItem < kItemCount) {
            const bool onItem = ::PtInRect(&m_items[m_focusItem].rect, point);
            const bool onAlbumRow = m_expanded && m_focusItem == kPhotoItem && m_albumCursor >= 0 &&
                                    m_albumCursor <= m_albumCount && ::PtInRect(&m_albumRows[m_albumCursor], point);
            // The key must be posted, not sent: a posted message passes through
            // PreTranslateMessage, where OnKey handles it, while a sent one goes straight to the
            // window procedure. It is also handled after this method has returned.
            if (onItem || onAlbumRow) PostMessage(WM_KEYDOWN, VK_RETURN);
        } else {
            m_focusItem = 0;
        }
    }
    CNamedPage::OnLButtonDown(flags, point);
}

void CBKOfSongSetDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    const int mode = CurrentMode();
    for (int i = 0; i < kPhotoItem + 1; ++i) {
        const RECT& rect = m_items[i].rect;
        const float height = float(rect.bottom - rect.top);
        if (m_focusItem == i) DrawStretched(*graphics, kBackgroundFocus, float(rect.left), float(rect.top),
                                            float(rect.right - rect.left), height);
        if (m_items[i].mode == mode) DrawStretched(*graphics, kMarkPicture, rect.left + 25.0f, float(rect.top), 25.0f, height);
        const kvgdi::RectF text(rect.left + 56.25f, float(rect.top), rect.right - (rect.left + 56.25f), height);
        graphics->DrawString(m_items[i].text.c_str(), int(m_items[i].text.size()), m_itemFont.get(), text, &m_format,
                             &m_white);
    }
    if (m_expanded) DrawAlbumRows(*graphics);

    // The ask item is drawn apart from the backgrounds because its mark follows m_bAskBackground
    // and not the mode. The frame is drawn first so that the mark lies on top of it.
    const RECT& ask = m_items[kAskItem].rect;
    const float askHeight = float(ask.bottom - ask.top);
    if (m_focusItem == kAskItem) DrawStretched(*graphics, kBackgroundFocus, float(ask.left), float(ask.top),
                                               float(ask.right - ask.left), askHeight);
    DrawStretched(*graphics, kCheckFramePicture, ask.left + 30.0f, float(ask.top), 40.0f, askHeight);
    if (App() != nullptr && App()->m_bAskBackground)
        DrawStretched(*graphics, kMarkPicture, ask.left + 30.0f, float(ask.top), 40.0f, askHeight);
    const kvgdi::RectF askText(ask.left + 80.0f, float(ask.top), ask.right - (ask.left + 80.0f), askHeight);
    graphics->DrawString(m_items[kAskItem].text.c_str(), int(m_items[kAskItem].text.size()), m_itemFont.get(), askText,
                         &m_format, &m_white);
}

void CBKOfSongSetDlg::DrawAlbumRows(kvgdi::Graphics& graphics) {
    const std::wstring family = App() != nullptr ? App()->GetFontName() : uikit::GetApplicationFontName();
    const kvgdi::Font font(family.c_str(), kRowFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    const std::wstring current = App() != nullptr ? App()->m_strPhotoAlbum : std::wstring();
    const int mode = CurrentMode();
    for (int row = 0; row <= m_albumCount; ++row) {
        const RECT& rect = m_albumRows[row];
        const float width = float(rect.right - rect.left);
        const float height = float(rect.bottom - rect.top);
        if (row == m_albumCursor)
            DrawStretched(graphics, kBackgroundFocus, float(rect.left), rect.top + 5.0f, width, height + 5.0f);
        const std::wstring text = row == 0 ? m_rowLabels[0] : m_rowLabels[row] + L":" + m_albumNames[row - 1];
        graphics.DrawString(text.c_str(), int(text.size()), &font,
                            kvgdi::RectF(rect.left + 15.0f, float(rect.top), width - 10.0f, height + 10.0f), &m_format,
                            &m_white);
        if (row == 0) continue;
        // The name alone is not enough: changing to another background leaves m_strPhotoAlbum as
        // it was, so the mode is checked too.
        if (mode == kModeAlbum && m_albumNames[row - 1] == current)
            DrawStretched(graphics, kMarkPicture, rect.left + 3.125f, rect.top + 10.0f, 16.0f, 16.0f);
        if (row != m_albumCursor) continue;
        // The offsets must agree with the zones in OnMouseMove. With a right edge at 360 and
        // pictures 50 wide, delete covers 300 to 349 and use covers 240 to 289, each inside its
        // 60-pixel zone.
        if (kvgdi::Bitmap* button = BackgroundPicture(m_albumAction == 1 ? kDeleteOver : kDeleteNormal))
            graphics.DrawImage(button, float(rect.right - int(button->GetWidth()) - 10), rect.top + 7.0f);
        if (kvgdi::Bitmap* button = BackgroundPicture(m_albumAction == 0 ? kUseOver : kUseNormal))
            graphics.DrawImage(button, float(rect.right - int(button->GetWidth()) - 70), rect.top + 7.0f);
    }
}
