/*
 * Runs the dialogs that ask before a charge, take the member to the recharge page and settle a
 * deduction with the lobby. Buttons send a code or a text to the lobby, and the outcome comes back
 * as a window message: UM_RECHARGE_STATE and UM_CHARGE_NOTICE either end the dialog with IDOK or
 * bring buttons back for another try. The deduction dialog sends its first request from a thread
 * of its own while it opens, and DoModal waits for that thread before it returns.
 */
#include "dialogs/charge_dialogs.h"

#include <memory>

#include "dialogs/play_queue_view.h"
#include "karvo/copydata_protocol.h"
#include "karvo/url_text.h"
#include "kvgdi/graphics.h"
#include "kvwin/msgbox.h"
#include "kvwin/queue.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/lobby_messages.h"
#include "player/main_dialog_messages.h"
#include "player/player_utilities.h"
#include "player/song_road.h"
#include "player_links.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_names.h"

namespace {

// Control ids mean something only inside their own dialog: 110 and 111 are the two answers of the
// charge tip, but the done and recharge buttons of the recharge dialog.
constexpr int kCharge = 110;
constexpr int kNoCharge = 111;
constexpr int kDone = 110;
constexpr int kRecharge = 111;
constexpr int kGiveUp = 112;
constexpr int kConfirm = 101;
constexpr int kRefuse = 102;
constexpr int kCheckItem = 5006;
constexpr int kWaitText = 5024;
constexpr int kConfirmText = 5025;
constexpr int kBoxSize = 28;
constexpr int kMarkLeft = 25;
constexpr int kMarkWider = 4;
constexpr UINT kBalancePeriodMs = 1000;
constexpr int kFirstRequestWaitMs = 10000;
// The fourth of the lobby's addresses is the recharge page.
constexpr std::size_t kRechargePage = 3;
constexpr const wchar_t* kStillShort = L"当前余额不足，请先充值";

// Without an application object the answer is false, so the price texts are then treated as for a
// member who does not pay.
bool PayingMember() {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    return app != nullptr && app->m_accountState.goldMic != 0;
}

// A paying member does not see the price texts 5003 to 5005; the others see 5003 and 5005
// underlined.
void ShowPriceTexts(CKarvoFoundationDlg& dialog) {
    const bool paying = PayingMember();
    for (int id : {5003, 5004, 5005}) {
        UIStringDef* text = dialog.FindString(id);
        if (text == nullptr) continue;
        if (paying) text->shown = 0;
        else if (id != 5004) text->underline = 1;
    }
}

// A control that the template lacks is passed over, so callers need not check for it.
void Show(kvwin::Wnd& dialog, int id, bool shown) {
    if (kvwin::Wnd* control = dialog.GetDlgItem(id)) control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

}  // namespace

CChargeTips::CChargeTips(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(kTemplate, windowName, parent) {}

BOOL CChargeTips::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    // Hands back the timeout the dialog already has, so that only the flag changes.
    SetAutoHide(0, m_idleTimeoutMs);
    m_frame = CImageResManager::GetInstance()->GetImage(uikit::kPictureChargeBox);
    m_mark = CImageResManager::GetInstance()->GetImage(uikit::kPictureChargeMark);
    ShowPriceTexts(*this);
    player::dialogs::PlaceOverMainDialog(*this);
    return result;
}

// The box is not a control: it is the 28-pixel square left of text item 5006. With the item at
// left 100 and top 50 it spans x 72 to 100 and y 50 to 78. Without the item the rectangle is
// empty.
RECT CChargeTips::CheckBox() const {
    const UIStringDef* item = FindString(kCheckItem);
    if (item == nullptr) return RECT{};
    return RECT{item->rect.left - kBoxSize, item->rect.top, item->rect.left, item->rect.top + kBoxSize};
}

void CChargeTips::DrawContent(kvgdi::Graphics* graphics) {
    const UIStringDef* item = FindString(kCheckItem);
    if (item == nullptr) return;
    if (m_frame != nullptr) graphics->DrawImage(m_frame, item->rect.left - kBoxSize, item->rect.top);
    // The mark starts 25 pixels left of the text, three inside the frame's left edge, and is
    // stretched 4 pixels wider than its picture: a 20-pixel mark beside a text at 100 covers x 75
    // to 99.
    if (m_check != 0 && m_mark != nullptr) {
        graphics->DrawImage(m_mark, kvgdi::Rect(item->rect.left - kMarkLeft, item->rect.top,
                                                static_cast<int>(m_mark->GetWidth()) + kMarkWider,
                                                static_cast<int>(m_mark->GetHeight())));
    }
}

// Both mouse handlers come here. Right and bottom edges are outside the box, so the empty
// rectangle of a missing item contains no point and the click changes nothing.
void CChargeTips::ClickAt(POINT point) {
    const RECT box = CheckBox();
    if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom) return;
    // The tip comes again at the next check exactly when the box is left unchecked.
    if (CKarvonaPlayerDlg* main = player::dialogs::MainDialog()) main->m_bAskCharge = m_check;
    // The flip has to follow the assignment above, which relies on the old value: checking an
    // empty box stores 0 in m_bAskCharge, unchecking it stores 1.
    m_check = m_check == 0 ? 1 : 0;
    RedrawRect(&box);
}

void CChargeTips::OnLButtonDown(UINT flags, POINT point) {
    ClickAt(point);
    CNamedPage::OnLButtonDown(flags, point);
}

// Windows reports the second press of a quick pair as a double click instead of a button down;
// without this handler two fast clicks would flip the box only once.
void CChargeTips::OnLButtonDblClk(UINT flags, POINT point) {
    ClickAt(point);
    CNamedPage::OnLButtonDblClk(flags, point);
}

void CChargeTips::OnButtonClick(int id) {
    if (id == kCharge) EndDialog(IDOK);
    else if (id == kNoCharge) EndDialog(IDCANCEL);
}

CRechargeDlg::CRechargeDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(kTemplate, windowName, parent) {}

BOOL CRechargeDlg::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    SetAutoHide(0, m_idleTimeoutMs);
    ShowPriceTexts(*this);
    player::dialogs::PlaceOverMainDialog(*this);
    // The done button stays hidden until the recharge page has opened, so at first only recharging
    // or giving up is possible.
    Show(*this, kDone, false);
    return result;
}

// Opens the page, swaps the recharge button for the done button and starts the one-second balance
// timer, which OnTimer handles.
void CRechargeDlg::OpenRechargePage() {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    if (app == nullptr) return;
    // The address carries the member's key: it is neither logged nor shown. Only a web
    // page opens, in the member's browser; without one (no address list yet, another
    // scheme) nothing changes and nothing is waited for.
    const std::wstring address = karvo::MemberPageAddress(app->m_serviceAddresses[kRechargePage], app->m_strSecretKey);
    if (!kvwin::OpenWebAddress(address.c_str())) return;
    Show(*this, kDone, true);
    Show(*this, kRecharge, false);
    SetTimer(kBalanceTimer, kBalancePeriodMs);
}

void CRechargeDlg::OnButtonClick(int id) {
    switch (id) {
    case kRecharge:
        OpenRechargePage();
        break;
    case kDone:
        // Only asks the lobby. The dialog stays open until the answer arrives in WindowProc as
        // UM_RECHARGE_STATE.
        player::SendCodeToLobby(karvo::copydata::COPYDATA_STATE_FLAGS);
        break;
    case kGiveUp:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CRechargeDlg::OnTimer(UINT_PTR id) {
    if (id == kBalanceTimer) {
        const CKarvonaPlayerApp* app = GetPlayerApp();
        // Polled once a second. When the account state reports ready, the recharge button returns
        // beside the done button and polling stops; the dialog itself ends only through
        // UM_RECHARGE_STATE or giving up.
        if (app != nullptr && app->m_accountState.rechargeReady != 0) {
            Show(*this, kRecharge, true);
            KillTimer(kBalanceTimer);
        }
        return;
    }
    // The idle timer is stopped and not passed to the base, so idling does not close this dialog
    // while the member is busy in the browser.
    if (id == TIMER_IDLE_HIDE) {
        KillTimer(TIMER_IDLE_HIDE);
        return;
    }
    CNamedPage::OnTimer(id);
}

// wParam 1 ends the dialog with IDOK. For other values the member is told that the balance is
// still short, and the buttons go back to their opening state, ready for another recharge.
LRESULT CRechargeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_RECHARGE_STATE) {
        if (wParam == 1) {
            EndDialog(IDOK);
        } else {
            ::AfxMessageBox(kStillShort, MB_OK);
            Show(*this, kDone, false);
            Show(*this, kRecharge, true);
        }
        return 0;
    }
    return CNamedPage::WindowProc(message, wParam, lParam);
}

CDeductionDlgOkCancel::CDeductionDlgOkCancel(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(kTemplate, windowName, parent) {}

// Covers a dialog destroyed without DoModal having reached its own join.
CDeductionDlgOkCancel::~CDeductionDlgOkCancel() { JoinFirstRequest(); }

BOOL CDeductionDlgOkCancel::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    CenterWindow();
    // A template without the confirm button sends no first request. With it, the button is hidden
    // once the request is under way, and UM_CHARGE_NOTICE shows it again.
    if (GetDlgItem(kConfirm) != nullptr) {
        // The text is made here, on the window thread; the request's thread owns its copy
        // and only sends it, since the lobby's handling of it may take long.
        auto text = std::make_shared<const std::wstring>(ChargeText());
        m_firstRequest.Start([text] { player::SendTextToLobby(karvo::copydata::COPYDATA_CHARGE_RECORDING, *text); });
        Show(*this, kConfirm, false);
    }
    Show(*this, kRefuse, false);
    return result;
}

// Built afresh for each request from the queue's current entry. m_orderText goes along, so a
// confirmation sent after a notice carries the order text that notice brought.
std::wstring CDeductionDlgOkCancel::ChargeText() const {
    player::dialogs::PlayQueueView& queue = player::dialogs::ThePlayQueueView();
    return player::SongTextForLobby(queue.CurrentSongId(), queue.CurrentSongName(), &m_orderText);
}

void CDeductionDlgOkCancel::JoinFirstRequest() {
    if (!m_firstRequest.Started()) return;
    // The lobby may send to this thread meanwhile (its answer goes to the main dialog). A
    // lobby that does not finish its handling does not hold the player: the request's
    // thread owns everything it uses and is let go.
    if (!kvwin::JoinServingSends(m_firstRequest, kFirstRequestWaitMs)) m_firstRequest.Detach();
}

// The wait comes after the modal loop has ended, so the result is already fixed and a slow lobby
// delays the return by about ten seconds at most.
INT_PTR CDeductionDlgOkCancel::DoModal() {
    const INT_PTR result = CNamedPage::DoModal();
    JoinFirstRequest();
    return result;
}

// A wParam of 0 means nothing is left to confirm and ends the dialog with IDOK. Other values
// switch from the waiting text to the question, with both buttons shown.
LRESULT CDeductionDlgOkCancel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_CHARGE_NOTICE) {
        if (wParam == 0) {
            EndDialog(IDOK);
            return 0;
        }
        const auto* order = reinterpret_cast<const wchar_t*>(lParam);
        // The text is copied into the member, so the sender's buffer need only last until this
        // message returns. A null pointer clears the order text.
        m_orderText = order != nullptr ? order : L"";
        Show(*this, kConfirm, true);
        Show(*this, kRefuse, true);
        ShowString(kWaitText, 0);
        ShowString(kConfirmText, 1);
        RedrawRect(nullptr);
        return 0;
    }
    return CNamedPage::WindowProc(message, wParam, lParam);
}

// Confirming puts the dialog back into its waiting look before sending, since the send may take
// long and the buttons must not be pressed meanwhile. This request runs on the window thread,
// unlike the first.
void CDeductionDlgOkCancel::OnButtonClick(int id) {
    if (id == kConfirm) {
        Show(*this, kConfirm, false);
        Show(*this, kRefuse, false);
        ShowString(kConfirmText, 0);
        ShowString(kWaitText, 1);
        RedrawRect(nullptr);
        player::SendTextToLobby(karvo::copydata::COPYDATA_CHARGE_RECORDING, ChargeText());
    } else if (id == kRefuse) {
        EndDialog(IDCANCEL);
    }
}

// Goes straight to the window class and skips the key handling of the page classes between.
BOOL CDeductionDlgOkCancel::PreTranslateMessage(MSG* message) { return kvwin::Wnd::PreTranslateMessage(message); }
