// Pages: their life, idle timer, keys, stack, anchors, placement and tool tips.
#include "uikit/list_base.h"

#include "kvgdi/gdi.h"
#include "kvwin/window_api.h"
#include "uikit/kit_accelerators.h"
#include "uikit/skin_button.h"

namespace {

constexpr int kToolTipFontHeight = 21;
constexpr BYTE kAntialiasedQuality = 4;
constexpr UINT kToolTipDelayMs = 150;

}  // namespace

CListBase::CListBase(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent)
    : CKarvoFoundationDlg(templateId, windowName, parent) {}

CListBase::~CListBase() {
    RemoveAllAnchors();
    // The steady Graphics draws on the DC of m_memory, so it has to go before the image does.
    EndSteadyPainting();
    m_memory.Destroy();
    if (m_toolTipFont != nullptr) DeleteObject(m_toolTipFont);
}

BOOL CListBase::OnInitDialog() {
    CKarvoFoundationDlg::OnInitDialog();
    m_presentPosted = false;   // a window made again has no present on its way
    KillTimer(TIMER_IDLE_HIDE);
    if (m_autoHide == 1) SetTimer(TIMER_IDLE_HIDE, UINT(m_idleTimeoutMs));
    if (m_layered == 1) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        // Posted rather than called, so the first full draw runs from the message loop, after
        // initialization has returned.
        PostMessage(uikit::GetKitProfile().messages.redrawAll);
    } else {
        ModifyStyleEx(WS_EX_LAYERED, 0);
    }
    RECT client{};
    GetClientRect(&client);
    // OnSize measures growth from these two values. They are set before the MoveWindow below,
    // whose size message may already read them, and before the anchors record their rectangles.
    m_initialWidth = client.right;
    m_initialHeight = client.bottom;
    const uikit::KitHost& host = uikit::GetKitHost();
    if (host.mainDialog != nullptr && host.mainDialog != this && host.mainDialog->GetSafeHwnd() != nullptr) {
        RECT mainClient{};
        host.mainDialog->GetClientRect(&mainClient);
        // The page's left edge is that of a band kContentBandWidth wide, centred in the main
        // dialog's client area; the page's own width plays no part in the position.
        MoveWindow((mainClient.right - kContentBandWidth) / 2 + host.contentOrigin.x,
                   m_records.background.top + host.contentOrigin.y, m_initialWidth, m_initialHeight, TRUE);
    }
    const int buttons = int(m_records.buttons.size());
    if (buttons > 0) {
        // Buttons share the extra width equally, in whole percents. With four buttons the step is
        // 25, so they move by 0, 25, 50 and 75 percent of the growth and each widens by 25
        // percent. With three the step is 33, and one percent of the growth stays unused at the
        // right.
        const int step = 100 / buttons;
        for (int j = 0; j < buttons; ++j) {
            if (m_records.buttons[std::size_t(j)]->button) AddAnchor(m_records.buttons[std::size_t(j)]->button.get(), j * step, step);
        }
    }
    return TRUE;
}

// Starts the idle period again from zero. Any m_autoHide value but 1 leaves the timer stopped, and
// without a window nothing happens, since OnInitDialog starts the timer itself.
void CListBase::ResetIdleTimer() {
    if (GetSafeHwnd() == nullptr) return;
    KillTimer(TIMER_IDLE_HIDE);
    if (m_autoHide == 1) SetTimer(TIMER_IDLE_HIDE, UINT(m_idleTimeoutMs));
}

void CListBase::SetAutoHide(int on, int timeoutMs) {
    m_autoHide = on;
    m_idleTimeoutMs = timeoutMs;
    ResetIdleTimer();
}

void CListBase::SetTitle(const std::wstring& title) {
    m_openerTitle = title;
    m_records.background.title = title;
}

// A host without a playState callback counts as not ready, so its pages stay open and OnTimer
// keeps restarting the period.
bool CListBase::CanAutoHide() {
    const uikit::KitHost& host = uikit::GetKitHost();
    return host.playState != nullptr && host.playState() == 1;
}

void CListBase::HidePage() {
    if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

// Placement comes before showing, so the page does not appear at an old position and then jump.
// The idle period starts over with each showing.
void CListBase::ShowPage() {
    PlaceStackTops();
    ShowWindow(SW_SHOW);
    ResetIdleTimer();
}

void CListBase::PlaceStackTops() {
    const uikit::KitHost& host = uikit::GetKitHost();
    if (host.mainDialog == nullptr || host.mainDialog->GetSafeHwnd() == nullptr) return;
    RECT mainClient{};
    host.mainDialog->GetClientRect(&mainClient);
    // The top page of each stack is placed, not just the one being shown. A record 800 wide in a
    // main client area 1280 wide gets (1280 - 800) / 2 = 240 as its left edge, plus the content
    // origin.
    for (uikit::PageStack* stack : host.menuStacks) {
        CListBase* top = stack != nullptr ? stack->Top() : nullptr;
        if (top == nullptr || top->GetSafeHwnd() == nullptr) continue;
        const UIBackgroundDef& record = top->BackgroundRecord();
        top->MoveWindow((mainClient.right - record.width) / 2 + host.contentOrigin.x, host.contentOrigin.y + record.top,
                        record.width, record.height, TRUE);
    }
}

void CListBase::FocusMainWindow() {
    kvwin::Wnd* main = uikit::GetKitHost().mainDialog;
    const HWND target = main != nullptr ? main->GetSafeHwnd() : kvwin::GetMainWindow();
    if (target == nullptr) return;
    ::SetForegroundWindow(target);
    ::SetFocus(target);
}

void CListBase::OnTimer(UINT_PTR id) {
    if (id == TIMER_IDLE_HIDE) {
        // Once the page may hide, the timer is stopped for good and ShowPage or later input starts
        // it again. Otherwise the page gets another whole period instead of being checked at short
        // intervals.
        if (m_autoHide != 0 && CanAutoHide()) {
            KillTimer(TIMER_IDLE_HIDE);
            if (IsWindowVisible()) HidePage();
            FocusMainWindow();
        } else {
            ResetIdleTimer();
        }
    }
    CKarvoFoundationDlg::OnTimer(id);
}

// The main window's accelerators are switched off while the modal loop runs, so its shortcuts
// cannot fire behind the dialog. Afterwards the main table is set, whichever table was active
// before.
INT_PTR CListBase::DoModal() {
    uikit::SetAcceleratorTable(nullptr);
    const INT_PTR result = CKarvoFoundationDlg::DoModal();
    uikit::SetAcceleratorTable(uikit::GetMainAcceleratorTable());
    return result;
}

void CListBase::OnCancel() {
    // Cancelling hides the page on its stack; it never ends a modal loop.
    if (m_pStack != nullptr) m_pStack->HideTop();
    FocusMainWindow();
}

// The page must be the top of its stack, since PopTop takes whatever is there. The stack pointer
// is copied to a local because m_pStack is gone once the page is deleted; neither this method nor
// its caller may touch the page after that.
void CListBase::ClosePage() {
    uikit::PageStack* stack = m_pStack;
    if (stack == nullptr) return;
    stack->PopTop();   // deletes this page
    stack->ShowTop();
}

// Presses the focused control by passing its id straight to OnButtonClick, with no click message
// sent. Focus outside this page or on a disabled control is ignored.
void CListBase::OnPressFocused() {
    const HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(GetSafeHwnd(), focus) && ::IsWindowEnabled(focus)) OnButtonClick(::GetDlgCtrlID(focus));
}

BOOL CListBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kCommandBack:
        OnBackCommand();
        return TRUE;
    case kCommandPressFocused:
        OnPressFocused();
        return TRUE;
    default:
        return CKarvoFoundationDlg::OnCommand(wParam, lParam);
    }
}

BOOL CListBase::PreTranslateMessage(MSG* message) {
    const UINT kind = message->message;
    const HWND self = GetSafeHwnd();
    // Messages to child controls count as activity too; otherwise a user moving among the buttons
    // would see the page hide.
    const bool ours = message->hwnd == self || ::IsChild(self, message->hwnd);
    if (ours && (kind == WM_ACTIVATE || kind == WM_MOUSEACTIVATE || kind == WM_KEYDOWN || kind == WM_MOUSEMOVE) &&
        IsWindowVisible()) {
        ResetIdleTimer();
    }
    // The value compared is a virtual key code, so P works with or without Shift. Returning TRUE
    // consumes the key, and no character message follows from it.
    if (kind == WM_KEYDOWN && message->wParam == 'P') {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(self, focus) && ::IsWindowEnabled(focus)) {
            OnButtonClick(::GetDlgCtrlID(focus));
            return TRUE;
        }
    }
    return CKarvoFoundationDlg::PreTranslateMessage(message);
}

// Records where the control stands now, in page coordinates, with the percentages of later growth
// it takes. Call it while the page has its initial size, because OnSize applies the growth to this
// rectangle. The height always takes 20 percent: a page 100 pixels taller makes the control 20
// taller.
void CListBase::AddAnchor(kvwin::Wnd* control, int moveX, int growX) {
    if (control == nullptr || control->GetSafeHwnd() == nullptr) return;
    auto anchor = std::make_unique<tagCONTROL>();
    anchor->control = control->GetSafeHwnd();
    control->GetWindowRect(&anchor->rect);
    ScreenToClient(&anchor->rect);
    anchor->moveX = moveX;
    anchor->growX = growX;
    anchor->moveY = 0;
    anchor->growY = 20;
    m_anchors.push_back(std::move(anchor));
}

void CListBase::RemoveAllAnchors() { m_anchors.clear(); }

void CListBase::OnSize(UINT type, int width, int height) {
    if (GetSafeHwnd() != nullptr) {
        // The steady Graphics paints on the image being replaced: the animation goes on with
        // a Graphics per frame.
        EndSteadyPainting();
        m_memory.Destroy();
        try {
            m_memory.Create(nullptr, width, height);
        } catch (const WinBitmapDCException&) {
            // Without an image the page paints nothing until a later size can make one.
        }
        const int dx = width - m_initialWidth;
        const int dy = height - m_initialHeight;
        // Positions are computed from the recorded rectangles, not from the current ones, so
        // rounding does not add up over many resizes. If the page is 200 wider, a control with
        // moveX 25 and growX 25 moves right by 50 and widens by 50.
        for (const std::unique_ptr<tagCONTROL>& anchor : m_anchors) {
            // Anchors keep bare window handles, and a control may have been destroyed since it was
            // anchored.
            if (!::IsWindow(anchor->control)) continue;
            const RECT& r = anchor->rect;
            ::MoveWindow(anchor->control, r.left + dx * anchor->moveX / 100, r.top + dy * anchor->moveY / 100,
                         r.right - r.left + dx * anchor->growX / 100, r.bottom - r.top + dy * anchor->growY / 100, TRUE);
        }
        RedrawRect(nullptr);
    }
    CKarvoFoundationDlg::OnSize(type, width, height);
}

// Can be called again for the same tip: an existing window is destroyed and rebuilt. The font is
// made once, shared by the tips set up here, and deleted with the page.
void CListBase::InitToolTip(kvwin::ToolTip& toolTip) {
    if (toolTip.GetSafeHwnd() != nullptr) toolTip.DestroyWindow();
    toolTip.Create(this, TTS_ALWAYSTIP);
    if (m_toolTipFont == nullptr) {
        LOGFONTW description{};
        description.lfHeight = kToolTipFontHeight;
        description.lfQuality = kAntialiasedQuality;
        const std::wstring& family = uikit::GetApplicationFontName();
        // Copies at most one character less than the field holds. The structure starts zeroed, so
        // a longer family name is cut but still ends with a null.
        family.copy(description.lfFaceName, std::size(description.lfFaceName) - 1);
        m_toolTipFont = CreateFontIndirect(&description);
    }
    toolTip.SetFont(m_toolTipFont);
    toolTip.AddTool(this, L"");
    toolTip.SetTipTextColor(RGB(0x66, 0xFF, 0xFF));
    toolTip.SetTipBkColor(RGB(0x26, 0x23, 0x21));
    toolTip.SetDelayTime(kToolTipDelayMs);
}
