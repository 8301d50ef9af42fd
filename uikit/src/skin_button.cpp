// The skinned button: its states, checks and painting into the page's memory image.
#include "uikit/skin_button.h"

#include "kvgdi/brush.h"
#include "kvgdi/graphics.h"
#include "kvwin/dialog.h"
#include "kvwin/keys.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/rect.h"
#include "kvwin/window_api.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/layered_child.h"
#include "uikit/skin_font.h"
#include "uikit/ui_numbers.h"
#include "uikit/ui_records.h"

namespace {

// No dialog group is anywhere near this long; the walk stops even if the ring never closes.
constexpr int kGroupWalkLimit = 4096;

}  // namespace

// Follows the dialog group round from the radio until it comes back to it. The messages are
// posted, so the other buttons still report their old check until they handle them.
void UncheckRadioGroup(HWND radio) {
    const HWND dialog = ::GetParent(radio);
    HWND other = ::GetNextDlgGroupItem(dialog, radio, FALSE);
    for (int walked = 0; other != nullptr && other != radio && walked < kGroupWalkLimit; ++walked) {
        ::PostMessage(other, UM_SKINBUTTON_UNCHECK, 0, 0);
        other = ::GetNextDlgGroupItem(dialog, other, FALSE);
    }
}

const kvwin::MessageEntry<CxSkinButton> CxSkinButton::kMessages[] = {
    {WM_MOUSEMOVE, &CxSkinButton::OnMouseMoveMessage},
    {WM_MOUSELEAVE, &CxSkinButton::OnMouseLeaveMessage},
    {WM_SETFOCUS, &CxSkinButton::OnSetFocusMessage},
    {WM_KILLFOCUS, &CxSkinButton::OnKillFocusMessage},
    {WM_ENABLE, &CxSkinButton::OnEnableMessage},
    {WM_LBUTTONDOWN, &CxSkinButton::OnLButtonDownMessage},
    {WM_LBUTTONUP, &CxSkinButton::OnLButtonUpMessage},
    {WM_LBUTTONDBLCLK, &CxSkinButton::OnLButtonDblClkMessage},
    {WM_KEYDOWN, &CxSkinButton::OnKeyDownMessage},
    {BM_SETCHECK, &CxSkinButton::OnSetCheck},
    {BM_GETCHECK, &CxSkinButton::OnGetCheck},
    {UM_SKINBUTTON_UNCHECK, &CxSkinButton::OnUncheck},
    {WM_PAINT, &CxSkinButton::OnPaintMessage},
    {WM_ERASEBKGND, &CxSkinButton::OnEraseBackground},
    {WM_SHOWWINDOW, &CxSkinButton::OnShowWindowMessage},
};

CxSkinButton::CxSkinButton() {
    m_format.SetAlignment(kvgdi::StringAlignmentCenter);
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
}

// The window is destroyed while the members still exist, since messages sent during destruction
// may reach handlers that use them.
CxSkinButton::~CxSkinButton() { DestroyWindow(); }

LRESULT CxSkinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == uikit::GetKitProfile().messages.layeredRedraw) {
        RedrawIntoPage();
        return 0;
    }
    return kvwin::RouteMessage<kvwin::Button>(this, kMessages, message, wParam, lParam);
}

// The type has to be read before the owner-draw style is added. Both BS_AUTOCHECKBOX (3) and
// BS_AUTORADIOBUTTON (9) become 11 when combined with BS_OWNERDRAW (11), so the difference would
// be lost. From then on the class keeps the check in m_checked itself.
void CxSkinButton::PreSubclassWindow() {
    const DWORD type = GetStyle() & BS_TYPEMASK;
    m_checkStyle = type == BS_AUTOCHECKBOX ? kCheckBox : type == BS_AUTORADIOBUTTON ? kRadio : kPlain;
    ModifyStyle(0, BS_OWNERDRAW);
}

// The DC offered for owner drawing is not used, because the button's pixels belong in the page's
// image.
void CxSkinButton::DrawItem(DRAWITEMSTRUCT* /*item*/) { PaintIfChanged(); }

// Gathers what the paint gate compares: state, caption, visibility, size and picture. Caption font
// and colours are not part of it, so changing only those does not count as a new look.
CxSkinButton::Look CxSkinButton::CurrentLook() const {
    RECT client{};
    GetClientRect(&client);
    const auto found = m_images.find(m_state);
    return Look{m_state, GetWindowText(), (GetStyle() & WS_VISIBLE) != 0, client.right, client.bottom,
                found != m_images.end() ? found->second : nullptr};
}

void CxSkinButton::PaintIfChanged() {
    if (!m_paintGate.Changed(CurrentLook())) return;
    uikit::PaintIntoParentImage(*this, [this](kvgdi::Graphics& graphics) { DrawSkin(graphics); });
}

// Stores the pointer without copying the bitmap, which must therefore outlive its use here. Null
// clears the state's picture and returns 0, as does a state out of range. A redraw is posted only
// when the picture belongs to the state now showing.
int CxSkinButton::SetImage(kvgdi::Bitmap* picture, int state) {
    if (state < kNormal || state > kSpare) return 0;
    m_images[state] = picture;
    if (picture == nullptr) return 0;
    const bool valid = picture->GetLastStatus() == kvgdi::Ok;
    if (valid && state == m_state && GetSafeHwnd() != nullptr) PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
    return valid ? 1 : 0;
}

void CxSkinButton::DrawSkin(kvgdi::Graphics& graphics) {
    RECT client{};
    GetClientRect(&client);
    const auto found = m_images.find(m_state);
    // A state without a picture does not fall back to another one; the caption then stands on the
    // page's background.
    if (found != m_images.end() && found->second != nullptr) {
        graphics.DrawImage(found->second, kvgdi::Rect(0, 0, client.right, client.bottom));
    }
    DrawCaption(graphics);
}

void CxSkinButton::DrawCaption(kvgdi::Graphics& graphics) {
    const std::wstring caption = GetWindowText();
    if (caption.empty() || m_captionFont == nullptr) return;
    const kvgdi::ARGB color = m_state == kOver || m_state == kDown ? m_hotColor
                              : m_state == kDisabled                ? m_disabledColor
                                                                    : m_normalColor;
    const kvgdi::SolidBrush brush{kvgdi::Color(color)};
    RECT client{};
    GetClientRect(&client);
    graphics.DrawString(caption.c_str(), -1, m_captionFont,
                        kvgdi::RectF(0, 0, kvgdi::REAL(client.right), kvgdi::REAL(client.bottom)), &m_format, &brush);
}

void CxSkinButton::RelayToolTip(POINT point, UINT /*button*/, UINT message, UINT flags) {
    // The casts keep the low 16 bits, as mouse messages do: an x of -5 is packed as 0xFFFB and
    // reads back as -5 through GET_X_LPARAM.
    Relay(message, flags, MAKELPARAM(WORD(point.x), WORD(point.y)));
}

void CxSkinButton::Relay(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_toolTip.GetSafeHwnd() == nullptr) return;
    MSG relayed{GetSafeHwnd(), message, wParam, lParam, 0, {}};
    m_toolTip.RelayEvent(&relayed);
}

// The redraw is posted, so when several changes come before it is handled, each drawing shows the
// latest state.
void CxSkinButton::SetSkinState(int state) {
    if (state == m_state) return;
    m_previousState = m_state;
    m_state = state;
    PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
}

// Draws without asking the gate, because the page may have just painted its background over the
// button. The look is still recorded, so a following paint message with nothing changed does not
// draw it again.
void CxSkinButton::RedrawIntoPage() {
    m_paintGate.Drew(CurrentLook());
    uikit::PaintIntoParentImage(*this, [this](kvgdi::Graphics& graphics) { DrawSkin(graphics); });
}

// A check box flips, while a radio button is only ever set; it is cleared when another one in its
// group is chosen.
void CxSkinButton::ToggleCheck() {
    if (m_checkStyle == kCheckBox) SendMessage(BM_SETCHECK, m_checked ? BST_UNCHECKED : BST_CHECKED);
    if (m_checkStyle == kRadio) SendMessage(BM_SETCHECK, BST_CHECKED);
}

LRESULT CxSkinButton::OnMouseMoveMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // Runs on the first move after entering. A leave request is used up once it fires, so
    // OnMouseLeaveMessage clears the flag and the next entry asks again. The button also takes the
    // focus here, so pointer and keyboard highlight the same one.
    if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), HOVER_DEFAULT};
        if (::TrackMouseEvent(&track)) {
            m_tracking = true;
            SetSkinState(kOver);
        }
        SetFocus();
    }
    return Default();
}

LRESULT CxSkinButton::OnMouseLeaveMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    m_tracking = false;
    SetSkinState(kNormal);
    return 0;
}

LRESULT CxSkinButton::OnSetFocusMessage(WPARAM wParam, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    const HWND lost = reinterpret_cast<HWND>(wParam);
    // Tells the window that lost the focus directly, so that a skinned button there drops its
    // highlight before this one takes it.
    if (lost != nullptr && lost != GetSafeHwnd() && ::IsWindow(lost)) {
        ::SendMessage(lost, WM_KILLFOCUS, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    }
    SetSkinState(kOver);
    return result;
}

LRESULT CxSkinButton::OnKillFocusMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
    const LRESULT result = Default();
    SetSkinState(kNormal);
    return result;
}

LRESULT CxSkinButton::OnEnableMessage(WPARAM wParam, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    SetSkinState(wParam != 0 ? kNormal : kDisabled);
    return result;
}

// Tracking is cancelled for the press, so the next mouse move counts as a new entry and restores
// the hover state. WM_LBUTTONDOWN is named explicitly because double clicks come through here too.
LRESULT CxSkinButton::OnLButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    Relay(WM_LBUTTONDOWN, wParam, lParam);
    if (m_tracking) {
        TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, GetSafeHwnd(), HOVER_DEFAULT};
        if (::TrackMouseEvent(&cancel)) m_tracking = false;
    }
    return Button::DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
}

LRESULT CxSkinButton::OnLButtonUpMessage(WPARAM wParam, LPARAM lParam) {
    RECT client{};
    GetClientRect(&client);
    // The check changes before the default handling, so a page told of the click there already
    // reads the new value. A release outside the button leaves the check as it was.
    if (m_checkStyle != kPlain && PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) ToggleCheck();
    Relay(WM_LBUTTONUP, wParam, lParam);
    return Default();
}

LRESULT CxSkinButton::OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam) {
    // A second press, so a double click gives two clicks.
    return OnLButtonDownMessage(wParam, lParam);
}

LRESULT CxSkinButton::OnKeyDownMessage(WPARAM wParam, LPARAM /*lParam*/) {
    if (wParam == VK_SPACE && m_checkStyle != kPlain) ToggleCheck();
    return Default();
}

// Any nonzero value counts as checked, but a plain button stays unchecked. Choosing a radio button
// clears the rest of its group.
LRESULT CxSkinButton::OnSetCheck(WPARAM wParam, LPARAM /*lParam*/) {
    m_checked = wParam != 0 && m_checkStyle != kPlain;
    if (m_checked && m_checkStyle == kRadio) UncheckRadioGroup(GetSafeHwnd());
    Invalidate();
    return 0;
}

LRESULT CxSkinButton::OnGetCheck(WPARAM /*wParam*/, LPARAM /*lParam*/) { return m_checked ? BST_CHECKED : BST_UNCHECKED; }

// Clears only this button and does not go through OnSetCheck, so the message cannot start another
// walk of the group.
LRESULT CxSkinButton::OnUncheck(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (m_checked) {
        m_checked = false;
        Invalidate();
    }
    return 0;
}

// BeginPaint and EndPaint draw nothing but must run: they mark the area as valid, and without them
// the paint message would keep coming back.
LRESULT CxSkinButton::OnPaintMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // The button draws only into its page's image; its own paint draws it there again
    // when it looks different from the last time.
    PAINTSTRUCT paint{};
    ::BeginPaint(GetSafeHwnd(), &paint);
    ::EndPaint(GetSafeHwnd(), &paint);
    PaintIfChanged();
    return 0;
}

LRESULT CxSkinButton::OnEraseBackground(WPARAM /*wParam*/, LPARAM /*lParam*/) { return TRUE; }

LRESULT CxSkinButton::OnShowWindowMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    // Posted, so the visible style has settled by the time it is handled. After hiding, the
    // request for the page's background still runs and removes the button from the image.
    PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
    return result;
}

UIButtonDef::UIButtonDef() = default;
// Defaulted here, where CxSkinButton is a complete type, which destroying the owned button
// requires.
UIButtonDef::~UIButtonDef() = default;
UIButtonDef::UIButtonDef(UIButtonDef&& other) noexcept = default;
UIButtonDef& UIButtonDef::operator=(UIButtonDef&& other) noexcept = default;

namespace {
SkinButtonFactory g_buttonFactory = nullptr;
}  // namespace

// Affects only records whose button has not been made yet; null goes back to plain CxSkinButton
// objects.
void SetSkinButtonFactory(SkinButtonFactory factory) { g_buttonFactory = factory; }

// Can be called again on the same record. The button and its window are made only if absent, while
// fonts, colours, pictures and the enabled state are applied each time. Changed coordinates in the
// record do not move a button that already exists.
void UIButtonDef::Create(UIButtonDef& record, kvwin::Wnd& dialog) {
    if (!record.button) {
        record.rect = RECT{record.left, record.top, uikit::SpanEnd(record.left, record.width),
                           uikit::SpanEnd(record.top, record.height)};
        record.button = g_buttonFactory != nullptr ? g_buttonFactory() : std::make_unique<CxSkinButton>();
    }
    CxSkinButton& button = *record.button;
    if (button.GetSafeHwnd() == nullptr) {
        button.Create(record.caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, record.rect, &dialog, UINT(record.resId));
    }
    button.SetFonts(GetDefaultSkinFont(), GetDefaultSkinFont());
    button.SetCaptionColors(0xFFFFFFFF, 0xFF95FFFF, 0xFF808080);
    const CImageResManager* store = CImageResManager::GetInstance();
    const std::pair<const std::wstring*, int> pictures[] = {{&record.normalImage, CxSkinButton::kNormal},
                                                            {&record.downImage, CxSkinButton::kDown},
                                                            {&record.overImage, CxSkinButton::kOver},
                                                            {&record.disableImage, CxSkinButton::kDisabled}};
    for (const auto& [name, state] : pictures) {
        // A picture the store does not have leaves the one set earlier in place.
        if (kvgdi::Bitmap* picture = store->GetImage(*name)) button.SetImage(picture, state);
    }
    if (button.GetSafeHwnd() != nullptr) {
        button.EnableWindow(record.enabled);
        button.ShowWindow(SW_SHOW);
    }
}
