/*
 * Draws a notice as outlined text on a transparent layered window and takes the window away when
 * its time is up. SetText picks a string record that gives the colour, the font size and the
 * leading words, and DrawBackground paints from that record and the kept text. The hide timer
 * destroys the window but not the object, so the same notice can be created again. ShowTipText
 * relies on this for the tip held by the main dialog: it makes whatever is absent, fills it in,
 * restarts the timer and then places and shows it.
 */
#include "dialogs/info_dlg.h"

#include "kvgdi/graphics.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"

namespace {

constexpr float kInitialFontPixels = 23.0f;
constexpr int kOutline = 2;
constexpr BYTE kOpaque = 255;
constexpr int kTipHalfWidth = 250;
constexpr int kTipTop = 400;

// Uses the application's chosen font, or the kit's font name when there is no application object.
std::unique_ptr<kvgdi::Font> BoldFont(float pixels) {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    const std::wstring family = app != nullptr ? app->GetFontName() : uikit::GetApplicationFontName();
    return std::make_unique<kvgdi::Font>(family.c_str(), pixels, kvgdi::FontStyleBold, kvgdi::UnitPixel);
}

std::wstring ItemKey(int itemId) { return std::to_wstring(itemId); }

}  // namespace

// The 23-pixel font is only a start value, so that drawing has a font before SetText brings the
// record's size.
CInfoDlg::CInfoDlg(int itemId, int displayMs, kvwin::Wnd* parent, const std::wstring& windowName)
    : CNamedPage(kTemplate, windowName, parent), m_itemId(itemId), m_displayMs(displayMs),
      m_font(BoldFont(kInitialFontPixels)) {
    // The window name decides the alignment: CNextKeyInfoDlg sets its text at the far edge, other
    // notices centre it.
    m_format.SetAlignment(windowName == L"CNextKeyInfoDlg" ? kvgdi::StringAlignmentFar : kvgdi::StringAlignmentCenter);
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
}

BOOL CInfoDlg::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    ModifyStyleEx(0, WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    // Posts WM_SETFOCUS to the parent, or to the owner when there is no parent, so that the main
    // window can take the focus back after the notice appears.
    if (kvwin::Wnd* parent = GetParent() != nullptr ? GetParent() : GetOwner()) parent->PostMessage(WM_SETFOCUS);
    // The notice draws the item's text itself, outlined.
    if (UIStringDef* item = m_records.FindStringByKey(ItemKey(m_itemId))) item->shown = 0;
    return result;
}

// The item and text are stored before the lookup, so they change even when the result is false;
// DrawBackground then finds no record and paints nothing. May be called before the window exists,
// in which case the first painting picks the values up.
bool CInfoDlg::SetText(int itemId, const std::wstring& text) {
    m_itemId = itemId;
    m_text = text;
    UIStringDef* item = m_records.FindStringByKey(ItemKey(itemId));
    if (item == nullptr) return false;
    m_textBrush.SetColor(kvgdi::Color(kOpaque, item->red, item->green, item->blue));
    m_font = BoldFont(static_cast<float>(item->fontSize));
    // Hidden again here because the item may differ from the one OnInitDialog hid; otherwise the
    // page would draw the plain text as well.
    item->shown = 0;
    if (GetSafeHwnd() != nullptr) RedrawRect(nullptr);
    return true;
}

void CInfoDlg::SetOutlineColour(std::uint32_t argb) {
    m_outlineBrush.SetColor(kvgdi::Color(argb));
    if (GetSafeHwnd() != nullptr) RedrawRect(nullptr);
}

// Sets just the blend value and does not redraw. The cast keeps the low eight bits, so alpha
// should lie between 0 and 255: 256 would become 0, fully transparent.
void CInfoDlg::SetOpacity(int alpha) { m_blend.SourceConstantAlpha = static_cast<BYTE>(alpha); }

// Needs a window, since the timers belong to it. Stopping the old timer first gives a repeated
// notice its full display time again, and a time of 0 leaves it up with no timer.
void CInfoDlg::RestartHideTimer() {
    if (GetSafeHwnd() == nullptr) return;
    KillTimer(kNoticeHideTimer);
    KillTimer(kNoticeFadeTimer);
    if (m_displayMs != 0) SetTimer(kNoticeHideTimer, static_cast<UINT>(m_displayMs));
}

int CInfoDlg::DrawBackground(kvgdi::Graphics* graphics) {
    // Only the outlined text has ink; everything around it lets the main dialog show.
    graphics->Clear(kvgdi::Color(0));
    const UIStringDef* item = m_records.FindStringByKey(ItemKey(m_itemId));
    if (item == nullptr) return 1;
    const std::wstring shown = item->text + m_text;
    RECT client{};
    GetClientRect(&client);
    graphics->SetTextRenderingHint(kvgdi::TextRenderingHintAntiAliasGridFit);
    const int length = static_cast<int>(shown.size());
    // The outline is the same text drawn at every offset from -2 to 2 in both directions, 25 times
    // in all. Moving the whole layout rectangle keeps the alignment equal in each pass.
    for (int dy = -kOutline; dy <= kOutline; ++dy) {
        for (int dx = -kOutline; dx <= kOutline; ++dx) {
            const kvgdi::RectF area(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(client.right),
                                    static_cast<float>(client.bottom));
            graphics->DrawString(shown.c_str(), length, m_font.get(), area, &m_format, &m_outlineBrush);
        }
    }
    const kvgdi::RectF area(0, 0, static_cast<float>(client.right), static_cast<float>(client.bottom));
    // Drawn last and without offset, so the coloured text covers the middle of the outline and
    // about two pixels of it remain around each letter.
    graphics->DrawString(shown.c_str(), length, m_font.get(), area, &m_format, &m_textBrush);
    return 1;
}

void CInfoDlg::OnTimer(UINT_PTR id) {
    if (id == kNoticeHideTimer) {
        // Stopped first, as a Windows timer repeats until it is killed.
        KillTimer(kNoticeHideTimer);
        SetText(player::kNoticeTextItem, L"");
        RedrawRect(nullptr);
        ShowWindow(SW_HIDE);
        // Only the window goes; GetSafeHwnd is null afterwards, which tells ShowTipText to create
        // it again.
        DestroyWindow();
        return;
    }
    CNamedPage::OnTimer(id);
}

namespace {

// The notice behind the main dialog's notice areas and tip.
class InfoNotice : public player::NoticeWindow {
public:
    // The display time starts at 0, so the notice does not hide itself until SetDisplayTime gives
    // a time and RestartHideTimer is called.
    InfoNotice(kvwin::Wnd* parent, const std::wstring& windowName, int itemId)
        : m_dialog(itemId, 0, parent, windowName), m_parent(parent) {}
    // A null parent falls back to the one given at construction.
    BOOL Create(kvwin::Wnd* parent) override { return m_dialog.Create(CInfoDlg::kTemplate, parent ? parent : m_parent); }
    HWND GetSafeHwnd() const override { return m_dialog.GetSafeHwnd(); }
    bool SetText(int itemId, const std::wstring& text) override { return m_dialog.SetText(itemId, text); }
    void SetDisplayTime(int ms) override { m_dialog.SetDisplayTime(ms); }
    void SetOpacity(int alpha) override { m_dialog.SetOpacity(alpha); }
    void RestartHideTimer() override { m_dialog.RestartHideTimer(); }
    int RecordHeight() const override { return m_dialog.BackgroundRecord().height; }
    void SetOutlineColour(std::uint32_t argb) override { m_dialog.SetOutlineColour(argb); }

private:
    CInfoDlg m_dialog;
    kvwin::Wnd* m_parent;
};

}  // namespace

std::unique_ptr<player::NoticeWindow> NewInfoNotice(kvwin::Wnd* parent, const std::wstring& windowName, int itemId) {
    return std::make_unique<InfoNotice>(parent, windowName, itemId);
}

void ShowTipText(int itemId, int displayMs, const std::wstring& text, std::uint32_t argb) {
    CKarvonaPlayerDlg* main = GetMainDialog();
    if (main == nullptr) return;
    // A reference to the main dialog's own pointer, so a tip made here is kept there and reused by
    // the next call.
    std::unique_ptr<player::NoticeWindow>& tip = main->m_pTipDlg;
    if (!tip) tip = NewInfoNotice(main, L"CInfoDlg", itemId);
    // Covers both a new tip and one whose window the hide timer destroyed. If creation fails, the
    // object stays for the next attempt.
    if (tip->GetSafeHwnd() == nullptr && !tip->Create(main)) return;
    tip->SetText(itemId, text);
    tip->SetOutlineColour(argb);
    // Has to come before RestartHideTimer, which reads the display time when it starts the timer.
    tip->SetDisplayTime(displayMs);
    tip->SetOpacity(kOpaque);
    tip->RestartHideTimer();
    RECT client{};
    main->GetClientRect(&client);
    // Fetched after creation because the handle changes each time the window is made again. With
    // the page origin at x 100 and a client width of 1000, the tip's left edge lands at 100 + 500
    // - 250 = 350.
    const HWND window = tip->GetSafeHwnd();
    ::SetWindowPos(window, nullptr, main->m_ptPageOrigin.x + client.right / 2 - kTipHalfWidth,
                   main->m_ptPageOrigin.y + kTipTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    // The tip is shown without activation, and this message lets the main dialog settle the focus
    // once the current handler has returned.
    main->PostMessage(WM_SETFOCUS);
}
