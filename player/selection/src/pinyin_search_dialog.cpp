// The pinyin initials search: an on-screen keyboard and the keyboard's letters and digits
// typed into a disabled edit, so every key reaches the dialog first.
#include "kvgdi/brush.h"
#include "kvgdi/gdi.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "selection/search_dialogs.h"
#include "selection/song_openers.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/ui_records.h"

namespace selection {

namespace {

constexpr int kKeySize = 26;
constexpr int kPitch = 32;
constexpr int kKeyCount = 42;
constexpr int kAutoHideMs = 5000;
constexpr int kEditFontPixels = 12;
constexpr unsigned kKeyColour = 0xFE000000;
constexpr unsigned kHoverColour = 0xFEFFFF00;
constexpr kvgdi::REAL kPreviewX = 500.0f;
constexpr kvgdi::REAL kPreviewY = 118.75f;
constexpr kvgdi::REAL kPreviewWidth = 62.5f;
constexpr kvgdi::REAL kPreviewHeight = 81.25f;
constexpr RECT kPreviewRect{500, 118, 562, 200};
constexpr int UM_KEYBOARD_ACTION_SEARCH = 1;
constexpr int UM_KEYBOARD_ACTION_CLEAR = 2;
constexpr int UM_KEYBOARD_ACTION_FOCUS = 5;

// The keyboard's Latin layout: the character of each key, 0 for none (the mode key last).
constexpr wchar_t kLayout[kKeyCount + 1] = L"1234567890\0QWERTYUIOPASDFGHJKL\0ZXCVBNM\0\0\0\0";

bool Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

std::vector<ScreenKey> MakeScreenKeys() {
    std::vector<ScreenKey> keys(kKeyCount);
    for (int k = 0; k < kKeyCount; ++k) {
        ScreenKey& key = keys[std::size_t(k)];
        key.index = k;
        key.character = kLayout[k];
        int left = 0;
        int top = 0;
        if (k == 0) {
            left = 162, top = 109;
        } else if (k <= 10) {
            left = 194 + kPitch * (k - 1), top = 109, key.column = k;
        } else if (k <= 20) {
            left = 162 + kPitch * (k - 11), top = 141, key.row = 1, key.column = k - 11;
        } else if (k <= 30) {
            left = 178 + kPitch * (k - 21), top = 173, key.row = 2, key.column = k - 21;
        } else if (k <= 40) {
            left = 210 + kPitch * (k - 31), top = 205, key.row = 3, key.column = k - 31;
        } else {
            left = 482, top = 205, key.row = 10, key.column = 3, key.character = 0;
        }
        key.rect = RECT{left, top, left + kKeySize, top + kKeySize};
    }
    return keys;
}

CMSSPinyinDlg::CMSSPinyinDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(SelectionTemplate(kPinyinTemplate), windowName, parent),
      m_keys(MakeScreenKeys()),
      m_keyFont(uikit::GetApplicationFontName().c_str(), 18.75f, kvgdi::FontStyleRegular, kvgdi::UnitPixel),
      m_previewFont(uikit::GetApplicationFontName().c_str(), 62.5f, kvgdi::FontStyleRegular, kvgdi::UnitPixel) {}

CMSSPinyinDlg::~CMSSPinyinDlg() {
    if (m_editFont != nullptr) DeleteObject(m_editFont);
}

BOOL CMSSPinyinDlg::OnInitDialog() {
    CNamedPage::OnInitDialog();
    if (m_edit.SubclassDlgItem(kSearchEdit, this)) {
        m_edit.EnableWindow(FALSE);
        m_edit.SetBackground(CImageResManager::GetInstance()->GetImage(L"Edit\\ImageBK"));
        LOGFONTW description{};
        description.lfHeight = -kEditFontPixels;
        uikit::GetApplicationFontName().copy(description.lfFaceName, std::size(description.lfFaceName) - 1);
        m_editFont = CreateFontIndirect(&description);
        m_edit.SendMessage(WM_SETFONT, WPARAM(m_editFont), TRUE);
        if (const UIStringDef* place = FindString(5006)) {
            m_edit.MoveWindow(place->rect.left, place->rect.top, place->rect.right - place->rect.left,
                              place->rect.bottom - place->rect.top, TRUE);
        }
    }
    SetAutoHide(0, kAutoHideMs);
    const bool songs = m_mode == kPinyinSongMode;
    for (int id : {5002, 5003}) {
        if (UIStringDef* text = FindString(id)) text->shown = songs ? 1 : 0;
    }
    for (int id : {5004, 5005}) {
        if (UIStringDef* text = FindString(id)) text->shown = songs ? 0 : 1;
    }
    if (UIImageDef* image = FindImage(L"Searcch\\SongShouPin")) image->shown = songs ? 1 : 0;
    if (UIImageDef* image = FindImage(L"Searcch\\SingerShouPin")) image->shown = songs ? 0 : 1;
    return TRUE;
}

// Typed letters must not fire the list commands (R, S, G, L) while the keyboard shows; the
// pages above it, and the rest of the player, keep their keys.
LRESULT CMSSPinyinDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOWWINDOW) {
        uikit::SetAcceleratorTable(wParam != 0 ? nullptr : uikit::GetMainAcceleratorTable());
    }
    if (message == UM_KEYBOARD_INPUT) {
        const wchar_t character = wchar_t(wParam);
        if (character == 0) return 0;   // the mode key's: it changes nothing
        switch (lParam) {
        case UM_KEYBOARD_ACTION_SEARCH:
            Search();
            break;
        case UM_KEYBOARD_ACTION_CLEAR:
            Clear();
            break;
        case 3:
        case 4:
            break;
        case UM_KEYBOARD_ACTION_FOCUS:
            SetFocus();
            break;
        default:
            Type(character);
            break;
        }
        return 0;
    }
    return CNamedPage::WindowProc(message, wParam, lParam);
}

void CMSSPinyinDlg::OnDestroy() {
    uikit::SetAcceleratorTable(uikit::GetMainAcceleratorTable());
    CNamedPage::OnDestroy();
}

void CMSSPinyinDlg::HidePage() {
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

std::wstring CMSSPinyinDlg::Text() const {
    if (m_edit.GetSafeHwnd() == nullptr) return m_pendingText;
    return m_edit.GetWindowText();
}

void CMSSPinyinDlg::SetText(const std::wstring& text) {
    m_pendingText = text;
    if (m_edit.GetSafeHwnd() != nullptr) m_edit.SetWindowText(text.c_str());
}

void CMSSPinyinDlg::Type(wchar_t character) { SetText(Text() + character); }

void CMSSPinyinDlg::Search() {
    const std::wstring text = Text();
    if (text.empty()) return;
    SetAutoHide(1, kAutoHideMs);
    if (m_mode == kPinyinSongMode) {
        OpenSongListPage(this, kKindPinyinInitials, text, L"", L"歌曲搜索--首拼搜索--搜索结果");
    } else if (m_mode == kPinyinSingerMode) {
        OpenSingerListPage(this, kSingerKindPinyin, text, L"", L"歌手搜索 - 歌手拼音 - 搜索结果");
    }
}

void CMSSPinyinDlg::Clear() {
    if (Text().empty()) return;
    SetText(L"");
}

void CMSSPinyinDlg::OnButtonClick(int id) {
    switch (id) {
    case kSearchButton:
        Search();
        break;
    case kClearButton:
        Clear();
        break;
    case kCloseButton:   // hides the search; the pages below it stay
        OnCancel();
        ShowMenuButtons();
        break;
    default:
        PressBottomButton(*this, id);
        break;
    }
}

BOOL CMSSPinyinDlg::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CNamedPage::PreTranslateMessage(message);
    const WPARAM key = message->wParam;
    if (key == VK_BACK) {
        const std::wstring text = Text();
        if (!text.empty()) SetText(text.substr(0, text.size() - 1));
        return CNamedPage::PreTranslateMessage(message);
    }
    wchar_t typed = 0;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) typed = wchar_t(key);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) typed = wchar_t('0' + (key - VK_NUMPAD0));
    if (typed != 0) {
        SendMessage(UM_KEYBOARD_INPUT, typed, 0);
        return TRUE;
    }
    if (key == VK_ESCAPE || key == VK_BROWSER_BACK) return TRUE;
    return CNamedPage::PreTranslateMessage(message);
}

void CMSSPinyinDlg::OnSetFocus(HWND lostFocus) {
    CNamedPage::OnSetFocus(lostFocus);
    if (kvwin::Wnd* control = GetDlgItem(kMainMenuButton)) control->SetFocus();
}

void CMSSPinyinDlg::RedrawKey(int index) {
    if (index < 0 || index >= kKeyCount) return;
    RedrawRect(&m_keys[std::size_t(index)].rect);
}

void CMSSPinyinDlg::OnMouseMove(UINT flags, POINT point) {
    int hovered = -1;
    for (const ScreenKey& key : m_keys) {
        if (Contains(key.rect, point)) {
            hovered = key.index;
            break;
        }
    }
    if (hovered != m_hovered) {
        const int old = m_hovered;
        m_hovered = hovered;
        RedrawKey(old);
        RedrawKey(hovered);
        RedrawRect(&kPreviewRect);
        SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    }
    CNamedPage::OnMouseMove(flags, point);
}

void CMSSPinyinDlg::OnLButtonDown(UINT flags, POINT point) {
    for (const ScreenKey& key : m_keys) {
        if (!Contains(key.rect, point)) continue;
        if (key.index != kModeKey && key.character != 0) SendMessage(UM_KEYBOARD_INPUT, key.character, 0);
        break;
    }
    CNamedPage::OnLButtonDown(flags, point);
}

void CMSSPinyinDlg::DrawContent(kvgdi::Graphics* graphics) {
    DrawPageTitle(graphics, *this, RECT{62, 0, 500, 62}, 33);
    kvgdi::StringFormat centred;
    centred.SetAlignment(kvgdi::StringAlignmentCenter);
    centred.SetLineAlignment(kvgdi::StringAlignmentCenter);
    const kvgdi::SolidBrush black{kvgdi::Color(kKeyColour)};
    const kvgdi::SolidBrush yellow{kvgdi::Color(kHoverColour)};
    kvgdi::Bitmap* face = CImageResManager::GetInstance()->GetImage(L"ScreenBoradButton");
    for (const ScreenKey& key : m_keys) {
        if (key.character == 0) continue;
        const kvgdi::RectF box(float(key.rect.left), float(key.rect.top), float(kKeySize), float(kKeySize));
        if (face != nullptr) graphics->DrawImage(face, box);
        const wchar_t text[2] = {key.character, 0};
        const bool hovered = key.index == m_hovered;
        graphics->DrawString(text, 1, &m_keyFont, box, &centred, hovered ? &yellow : &black);
        if (hovered) {
            graphics->DrawString(text, 1, &m_previewFont,
                                 kvgdi::RectF(kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight), &centred, &yellow);
        }
    }
}

}  // namespace selection
