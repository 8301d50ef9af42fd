// The audition's keys (the focus walks the buttons, the sliders and the preset arrows),
// its texts (the preset, the song, the member's free recordings and balance) and the
// member pages its texts open.
#include <cwchar>

#include "karvo/copydata_protocol.h"
#include "karvo/text_codec.h"
#include "karvo/url_text.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "kvwin/keys.h"
#include "kvwin/message_map.h"
#include "kvwin/rect.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/main_dialog_messages.h"
#include "player/play_queue.h"
#include "record_audition.h"
#include "uikit/kit_context.h"

namespace {

constexpr kvgdi::ARGB kPresetColor = 0xFEE622AF;
constexpr kvgdi::ARGB kAccountColor = 0xFFB0FFFF;
constexpr COLORREF kHighlightColor = RGB(0x95, 0xFF, 0xFF);
constexpr COLORREF kPlainColor = RGB(0xFF, 0xFF, 0xFF);
// Both offsets count from the left of element 5014. Each value is centred in a box 100 wide, so
// the free recordings take 90 to 190 and the balance 380 to 480.
constexpr int kFreeRecordingsLeft = 90;
constexpr int kBalanceLeft = 380;
constexpr int kAccountBoxWidth = 100;
constexpr size_t kRechargePage = 3;   // the fourth of the lobby's addresses
constexpr size_t kMemberPage = 4;     // the fifth

// The range covers the position, delay, music and voice sliders, in that order.
bool IsSlider(int id) { return id >= 204 && id <= 207; }

// RectF takes a width and a height, not a right and a bottom: left 10 and right 110 become x 10
// and width 100.
kvgdi::RectF RectOf(const RECT& r) {
    return kvgdi::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                        static_cast<float>(r.bottom - r.top));
}

// Centred both ways in the element's rectangle, in the element's size of the application's font.
void DrawCentred(kvgdi::Graphics& graphics, const UIStringDef& element, const std::wstring& text, const kvgdi::RectF& area,
                 kvgdi::ARGB color) {
    const kvgdi::Font font(uikit::GetApplicationFontName().c_str(), static_cast<float>(element.fontSize),
                           kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    kvgdi::StringFormat format;
    format.SetAlignment(kvgdi::StringAlignmentCenter);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    const kvgdi::SolidBrush brush{kvgdi::Color(color)};
    graphics.DrawString(text.c_str(), -1, &font, area, &format, &brush);
}

// Empty when there is no queue or no current song; the caller then draws its label alone.
std::wstring CurrentSongName() {
    const CMissonManager* queue = CMissonManager::GetInstance();
    const CBaseMisson* current = queue != nullptr ? queue->GetCurrentMisson() : nullptr;
    return current != nullptr ? current->m_song.m_strSongName : std::wstring();
}

// The record's UTF-16 text up to its terminating zero.
std::wstring Utf16Text(const char16_t* text, size_t capacity) {
    std::string bytes;
    // Stops at the capacity too, so a field filled to its end without a zero is not read past.
    for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
        // The low byte goes first, as the decoder expects little-endian text: 0x4E2D is pushed as
        // 2D, then 4E.
        bytes.push_back(static_cast<char>(text[i] & 0xFF));
        bytes.push_back(static_cast<char>(text[i] >> 8));
    }
    return karvo::Utf16LeToWide(bytes);
}

}  // namespace

// Keeps three records of the focus in step: m_focusId, which the key handling reads, m_focus,
// which OnSetFocus reads, and the window that has the keyboard focus.
void CRecordAudition::MoveFocus(int id) {
    m_focusId = id;
    m_focus.SetFocusId(id);
    if (kvwin::Wnd* control = GetDlgItem(id)) control->SetFocus();
}

void CRecordAudition::HighlightFocus(int id) {
    // The old element is painted plain before the new one is highlighted. The order matters when
    // both are the same: the highlight is applied last and stays. m_highlightId is separate from
    // m_focusId because MoveFocus alone, as Left and Right use it, changes the focus without the
    // colours.
    for (const auto& [element, color] : {std::pair{m_highlightId, kPlainColor}, std::pair{id, kHighlightColor}}) {
        if (UIStringDef* text = FindString(element)) {
            text->red = GetRValue(color);
            text->green = GetGValue(color);
            text->blue = GetBValue(color);
            RedrawRect(&text->rect);
        }
    }
    m_highlightId = id;
    MoveFocus(id);
}

BOOL CRecordAudition::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CListBase::PreTranslateMessage(message);
    const int focus = m_focusId;
    switch (message->wParam) {
        case VK_ESCAPE:
            OnButtonClick(202);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT: {
            const bool left = message->wParam == VK_LEFT;
            // The row of buttons 201 to 203 does not wrap: Left on 201 and Right on 203 are used
            // up without effect.
            if (left ? focus == 201 : focus == 203) return TRUE;
            int next = 0;
            // Zero means no neighbour was found. For the preset arrows Left picks 208 and Right
            // picks 209 even when that arrow already has the focus, and the click that follows
            // changes the preset, so repeated presses keep stepping through the presets.
            if (focus >= 201 && focus <= 203) next = focus + (left ? -1 : 1);
            else if (focus == 208 || focus == 209) next = left ? 208 : 209;
            // A slider takes its arrow keys: its line step moves it.
            if (next == 0) return IsSlider(focus) ? FALSE : CListBase::PreTranslateMessage(message);
            MoveFocus(next);
            if (next == 208) OnButtonClick(208);
            if (next == 209) OnButtonClick(209);
            return TRUE;
        }
        // Up climbs from the buttons 201 to 203 through 205, 206 and 207 to the preset arrow 208,
        // then wraps to 201. The step from 207 to 208 comes from the same focus + 1 as those
        // between the sliders. From the position slider, 204, it goes to 205.
        case VK_UP: {
            int next = 201;
            if (focus >= 201 && focus <= 204) next = 205;
            else if (focus >= 205 && focus <= 207) next = focus + 1;
            else if (focus == 208 || focus == 209) next = 201;
            HighlightFocus(next);
            return TRUE;
        }
        // Down runs the other way: 208 or 209 to 207, 206, 205 and then 201. The starting value
        // 208 serves the buttons 201 to 203, which wrap to the preset arrow, while 204 goes to
        // 203.
        case VK_DOWN: {
            int next = 208;
            if (focus == 208 || focus == 209) next = 207;
            else if (focus >= 206 && focus <= 207) next = focus - 1;
            else if (focus == 205) next = 201;
            else if (focus == 204) next = 203;
            HighlightFocus(next);
            return TRUE;
        }
        default:
            return CListBase::PreTranslateMessage(message);
    }
}

// Draws the texts whose elements OnInitDialog marks as not shown, because their contents are put
// together at run time. Each element is looked up on its own, and a missing one is skipped.
void CRecordAudition::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    if (UIStringDef* preset = FindString(300)) DrawCentred(*graphics, *preset, preset->text, RectOf(preset->rect), kPresetColor);
    if (UIStringDef* song = FindString(5013)) {
        // Packs the element's own colour with full alpha: red 1, green 2 and blue 3 give
        // 0xFF010203.
        const kvgdi::ARGB own = 0xFF000000u | (static_cast<kvgdi::ARGB>(song->red) << 16) |
                                (static_cast<kvgdi::ARGB>(song->green) << 8) | song->blue;
        DrawCentred(*graphics, *song, song->text + CurrentSongName(), RectOf(song->rect), own);
    }
    UIStringDef* account = FindString(5014);
    const CKarvonaPlayerApp* app = GetPlayerApp();
    if (account == nullptr || app == nullptr) return;
    const float top = static_cast<float>(account->rect.top);
    const float height = static_cast<float>(account->rect.bottom - account->rect.top);
    // Sixteen places hold any 32-bit number: at most ten digits, a sign and the closing zero.
    wchar_t count[16];
    std::swprintf(count, 16, L"%d", app->m_accountState.freeRecordingsLeft);
    DrawCentred(*graphics, *account, count,
                kvgdi::RectF(static_cast<float>(account->rect.left + kFreeRecordingsLeft), top, kAccountBoxWidth, height),
                kAccountColor);
    const std::wstring balance = Utf16Text(app->m_accountState.balance, std::size(app->m_accountState.balance));
    DrawCentred(*graphics, *account, balance,
                kvgdi::RectF(static_cast<float>(account->rect.left + kBalanceLeft), top, kAccountBoxWidth, height), kAccountColor);
}

LRESULT CRecordAudition::OnLButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const CKarvonaPlayerApp* app = GetPlayerApp();
    // An empty result stands for a page that cannot be opened, and both callers test for it before
    // calling m_open.
    const auto memberPage = [app](size_t address) -> std::wstring {
        // A lobby that sent too short an address list has no such page to open.
        if (app == nullptr || app->m_serviceAddresses[address].empty()) return {};
        return karvo::MemberPageAddress(app->m_serviceAddresses[address], app->m_strSecretKey);
    };
    UIStringDef* recharge = FindString(5018);
    UIStringDef* member = FindString(5017);
    if (recharge != nullptr && ::PtInRect(&recharge->rect, point)) {
        const std::wstring page = memberPage(kRechargePage);
        // The buttons change places only after the page has really opened: save is hidden and
        // button 200, which asks the lobby again, is shown instead. A failed opening leaves both
        // as they were.
        if (!page.empty() && m_open(page)) {
            if (kvwin::Wnd* rights = GetDlgItem(200)) rights->ShowWindow(SW_SHOW);
            if (kvwin::Wnd* save = GetDlgItem(201)) save->ShowWindow(SW_HIDE);
        }
    } else if (member != nullptr && ::PtInRect(&member->rect, point) && app != nullptr && app->m_accountState.goldMic == 0) {
        // Reached only while goldMic is 0. With it set, OnInitDialog passes 0 to ShowString for
        // this text, and a click on its rectangle opens nothing.
        const std::wstring page = memberPage(kMemberPage);
        if (!page.empty()) m_open(page);
    }
    // The base class gets the click whichever text was hit. Its WindowProc is named explicitly,
    // since this class's own would route the message straight back here.
    return CListBase::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
}

LRESULT CRecordAudition::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Both slider messages share one handler, so a slider takes effect while it is being dragged
    // as well as when it is let go.
    static const kvwin::MessageEntry<CRecordAudition> kMessages[] = {
        {UM_SLIDER_MOVING, &CRecordAudition::OnSliderMessage},
        {UM_SLIDER_MOVED, &CRecordAudition::OnSliderMessage},
        {WM_LBUTTONDOWN, &CRecordAudition::OnLButtonDownMessage},
        {UM_RECORD_BALANCE_STATE, &CRecordAudition::OnBalanceState},
        {UM_RECORD_BALANCE_STATE2, &CRecordAudition::OnBalanceState2},
    };
    return kvwin::RouteMessage<CListBase>(this, kMessages, message, wParam, lParam);
}
