// The main window: its making, its messages and its buttons.
#include "lobby/main_dlg.h"

#include "karvona/karvona.h"
#include "karvonet/main_interface.h"
#include "karvonet/user_data_interface.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/shell.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/member_notices.h"
#include "lobby/net_results.h"
#include "lobby/pages.h"
#include "lobby/player_link.h"
#include "lobby/posted_texts.h"
#include "lobby/web_addresses.h"
#include "lobby_icons.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/lobby_skin_button.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_utilities.h"
#include "uikit/skin_button.h"
#include "window_helpers.h"

namespace lobby {
namespace {

constexpr int kSignatureEditId = 1008;
constexpr kvgdi::ARGB kLabelColor = 0xFEFFFFFF;

// Tray menu 140.
constexpr UINT kMainCommandOpenPanel = 32774;
constexpr UINT kMainCommandLogOff = 32775;
constexpr UINT kMainCommandExit = 32776;
constexpr UINT kMainCommandSettings = 32777;
constexpr UINT kMainCommandForum = 32784;
constexpr UINT kMainCommandPersonalSpace = 32786;

}  // namespace

// WM_COMMAND stands in this table too, so OnCommandMessage gets the commands before the base page
// and must hand on those it does not know.
const kvwin::MessageEntry<CKarvoMobileDlg> CKarvoMobileDlg::kMessages[] = {
    {UM_LOBBY_TONE_UPLOAD, &CKarvoMobileDlg::OnToneUpload},
    {UM_LOBBY_KICKED_OFF, &CKarvoMobileDlg::OnKickedOff},
    {UM_LOBBY_GOLD_MIC, &CKarvoMobileDlg::OnGoldMicInfo},
    {UM_LOBBY_TRAY_ICON, &CKarvoMobileDlg::OnTrayIcon},
    {lobbykit::UM_LOBBY_TRAY_NOTIFY, &CKarvoMobileDlg::OnTrayNotify},
    {UM_LOBBY_SHUTDOWN, &CKarvoMobileDlg::OnShutdown},
    {UM_LOBBY_USER_DATA, &CKarvoMobileDlg::OnUserDataReady},
    {UM_LOBBY_TONE_STATE, &CKarvoMobileDlg::OnToneState},
    {UM_LOBBY_NET_POOR, &CKarvoMobileDlg::OnNetPoor},
    {UM_LOBBY_SIGNATURE, &CKarvoMobileDlg::OnSignature},
    {UM_LOBBY_HEAD_ICON_RESULT, &CKarvoMobileDlg::OnHeadIconResult},
    {UM_LOBBY_CHARGE_ORDER, &CKarvoMobileDlg::OnChargeOrder},
    {WM_DEVICECHANGE, &CKarvoMobileDlg::OnDeviceChange},
    {WM_COMMAND, &CKarvoMobileDlg::OnCommandMessage},
};

CKarvoMobileDlg::CKarvoMobileDlg(kvwin::Wnd* parent)
    : CLobbyPage(IDD_KARVOMOBILE_DIALOG, kMainWindowName, parent), m_app(CKarvoMobileApp::Get()) {
    const std::wstring family = detail::ApplicationFamily();
    // Without an application object or a second font name, the second font falls back to the
    // application's own family.
    const std::wstring second = m_app != nullptr && !m_app->SecondFontName().empty() ? m_app->SecondFontName() : family;
    m_font20 = detail::PixelFont(family, 20);
    m_font12 = detail::PixelFont(family, 12);
    m_font12Second = detail::PixelFont(second, 12);
    m_font11 = detail::PixelFont(family, 11);
    m_font15 = detail::PixelFont(family, 15);
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
    m_format.SetLineAlignment(kvgdi::StringAlignmentNear);
}

// The window is destroyed here, while the object is still a CKarvoMobileDlg, so that its own
// OnDestroy runs; from a base destructor the call would no longer reach it. The popups are closed
// before their main window.
CKarvoMobileDlg::~CKarvoMobileDlg() {
    ClosePopups();
    DestroyWindow();
}

LRESULT CKarvoMobileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return kvwin::RouteMessage<CLobbyPage>(this, kMessages, message, wParam, lParam);
}

int CKarvoMobileDlg::OnCreate(CREATESTRUCTW* create) {
    const int created = CLobbyPage::OnCreate(create);
    // The sign dialog is made after the base call because it takes this window as its owner.
    // OnMove and the signature label test the pointer before they use it.
    m_signDialog = MakeSignDialog(*this);
    return created;
}

// The strings are lookup keys of the image store, so their spelling must stay as it is.
void CKarvoMobileDlg::LoadImages() {
    CImageResManager* store = CImageResManager::GetInstance();
    m_signOn = store->GetImage(L"EditBkSign_on");
    m_signNormal = store->GetImage(L"EditBkSign_normal");
    m_signLogin = store->GetImage(L"EditBkLogin_nomal");
    m_frameOver = store->GetImage(L"userframe_over");
    m_frame = store->GetImage(L"userframe");
    m_market = store->GetImage(L"Market");
    m_charge = store->GetImage(L"Charge");
    m_goldMicN = store->GetImage(L"goldmicN");
    m_goldMicNOver = store->GetImage(L"goldmicN_over");
    m_goldMicY = store->GetImage(L"goldmicY");
    m_goldMicYOver = store->GetImage(L"goldmicY_over");
}

BOOL CKarvoMobileDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    // From here on the application can find this window through MainDialog; OnDestroy takes the
    // entry back.
    if (m_app != nullptr) m_app->SetMainDialog(this);
    SetWindowText(L"Karvona 2012");
    BecomeLayeredPopup();

    // The icon starts as signed out. The posted message is handled once the message loop runs, and
    // OnTrayIcon then changes it to signed in.
    m_trayIcon.Create(GetSafeHwnd(), LoadLobbyIcon(IDI_TRAY_SIGNED_OUT), IDR_MAIN_TRAY_MENU);
    PostMessage(UM_LOBBY_TRAY_ICON);

    // The dialog's own focus, which it gives back whenever it is activated.
    GotoDlgCtrl(GetDlgItemHandle(105));
    // The edit is disabled as well as hidden, so it cannot take the keyboard focus.
    if (kvwin::Wnd* edit = GetDlgItem(kSignatureEditId)) {
        edit->ShowWindow(SW_HIDE);
        edit->EnableWindow(FALSE);
    }
    // Both start hidden: 107 leads to the voice key test and 111 asks for the user's tone again.
    for (int hidden : {107, 111}) {
        if (kvwin::Wnd* button = GetDlgItem(hidden)) button->ShowWindow(SW_HIDE);
    }
    ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
    SetForegroundWindow();

    // The cast gives null when the control is missing or of another type, and the tooltip is then
    // left out.
    if (auto* shop = dynamic_cast<CLobbySkinButton*>(GetDlgItem(108))) shop->SetToolTipText(L"进入商城");
    if (auto* recharge = dynamic_cast<CLobbySkinButton*>(GetDlgItem(109))) recharge->SetToolTipText(L"进行充值");
    if (auto* label = dynamic_cast<CxSkinButton*>(GetDlgItem(kSignatureLabelId))) {
        label->SetCaptionAlignment(kvgdi::StringAlignmentNear);
        label->SetFonts(m_font12.get(), m_font12.get());
        label->SetCaptionColors(kLabelColor, kLabelColor, kLabelColor);
    }
    ShowMembershipStrings(false);

    {
        // The picture is loaded before the lock is taken, so other threads wait only for the
        // pointer change. If face is still null after loading, headPicture becomes empty.
        std::unique_ptr<kvgdi::Bitmap> face;
        LoadImageFile(ProgramPath(kDefaultHeadPicture), face);
        LockedLobby lobby = LockLobby();
        lobby->headPicture = std::shared_ptr<const kvgdi::Bitmap>(std::move(face));
    }
    if (m_app != nullptr) {
        LobbyServices& services = m_app->Services();
        if (services.userData != nullptr) {
            services.userData->GetUserSpecialInfo();
            services.userData->GetKoipInfo();
        }
        if (services.main != nullptr) {
            std::wstring userId;
            services.main->GetUserID(userId);
            if (services.userData != nullptr) services.userData->GetHeadImg(userId);
            services.main->GetUserTone(1);
        }
    }
    // The head picture takes a square of 72 by 72: 122 - 50 across and 157 - 85 down.
    m_headRect = RECT{50, 85, 122, 157};

    // The first input and output are chosen at once, so a selection stands even when the choice
    // dialog below is not opened.
    if (m_devices.FillDeviceMaps()) {
        SelectInputDevice(0);
        SelectOutputDevice(0);
    } else {
        detail::ShowPromptBox(this, L"未检测到声卡设备");
    }
    // One registration covers one interface class, so video and audio need one each. The system
    // reports changes as WM_DEVICECHANGE, which goes to OnDeviceChange. Only handles that were
    // really given are kept for OnDestroy.
    for (const DeviceClassId& category : {KSCATEGORY_VIDEO, KSCATEGORY_AUDIO}) {
        DEV_BROADCAST_DEVICEINTERFACE filter{};
        filter.dbcc_size = 32;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = category;
        if (HDEVNOTIFY handle = RegisterDeviceNotification(GetSafeHwnd(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE)) {
            m_deviceNotifications.push_back(handle);
        }
    }
    // One microphone and two outputs open the choice dialog; one of each leaves index 0 on both
    // sides.
    if (m_devices.m_inputMap.size() >= 2 || m_devices.m_outputMap.size() >= 2) {
        // A choice window already open is found by its title and closed first. SendMessage waits
        // until the close is handled, so the new one does not open beside it.
        if (const HWND open = ::FindWindow(nullptr, kDevSelectTitle)) ::SendMessage(open, WM_CLOSE, 0, 0);
        RunDeviceSelectAvailable(*this);
        // The choice is read back from m_devices after the dialog call, so these lines must stay
        // behind it.
        SelectInputDevice(m_devices.m_chosenInput.index);
        SelectOutputDevice(m_devices.m_chosenOutput.index);
    }
    // The focus stays on the player's button.
    return FALSE;
}

void CKarvoMobileDlg::OnDestroy() {
    // The notifications were registered for this window's handle, so they are given back while it
    // is being destroyed. Clearing the list keeps a handle from being released twice.
    for (HDEVNOTIFY handle : m_deviceNotifications) UnregisterDeviceNotification(handle);
    m_deviceNotifications.clear();
    m_trayIcon.RemoveIcon();
    // The entry is cleared only if it still names this window, so another main dialog set in the
    // meantime stays known.
    if (m_app != nullptr && m_app->MainDialog() == this) m_app->SetMainDialog(nullptr);
    CLobbyPage::OnDestroy();
}

void CKarvoMobileDlg::OnSysCommand(UINT id, LPARAM lParam) {
    // The system uses the low four bits of the command itself, so they are masked off: 0xF063
    // becomes 0xF060, which is SC_CLOSE. A close from the system menu thus takes the same way as
    // button 103.
    if ((id & 0xFFF0) == SC_CLOSE) {
        OnButtonClick(103);
        return;
    }
    CLobbyPage::OnSysCommand(id, lParam);
}

BOOL CKarvoMobileDlg::OnEraseBkgnd(HDC dc) {
    // TRUE reports the ground as erased though nothing is painted here for a layered window.
    if (IsLayered()) return TRUE;
    return CLobbyPage::OnEraseBkgnd(dc);
}

void CKarvoMobileDlg::OnMove(int x, int y) {
    CLobbyPage::OnMove(x, y);
    ShowUpgradePrompt(false);
    RECT window{};
    GetWindowRect(&window);
    if (m_signDialog && m_signDialog->GetSafeHwnd() != nullptr) {
        // The size follows the main window less fixed margins: a window of 300 by 600 gives 280 by
        // 570.
        m_signDialog->MoveWindow(10, 20, (window.right - window.left) - 20, (window.bottom - window.top) - 30);
    }
    if (m_tipMoney && m_tipMoney->GetSafeHwnd() != nullptr) {
        const UIBackgroundDef& record = m_tipMoney->BackgroundRecord();
        // The tip is placed in screen coordinates, at its record's offset from the main window's
        // corner. SWP_NOSIZE makes the two zeros for the size count for nothing.
        m_tipMoney->SetWindowPos(nullptr, window.left + record.left, window.top + record.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetActiveWindow();
}

void CKarvoMobileDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_DEVICE_RECHECK) {
        OnDeviceRecheck();
        return;
    }
    CLobbyPage::OnTimer(id);
}

BOOL CKarvoMobileDlg::PreTranslateMessage(MSG* message) { return CLobbyPage::PreTranslateMessage(message); }

void CKarvoMobileDlg::OnButtonClick(int id) {
    switch (id) {
    // Posted, so the click handler returns first; OnSysCommand then passes the command to the base
    // page.
    case 101: PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
    case 103: OnClose103(); break;
    case 104: detail::OpenWebPage(kWebHome, true); break;
    case 105: StartPlayer(); break;
    case 106:
        // The old page is destroyed before the new one is made. The assignment alone would open
        // the second while the first still exists.
        m_settingsPage.reset();
        m_settingsPage = OpenSettingsPage(*this);
        break;
    case 107:
        // While the player's window exists the test is not run here; the user is sent to the
        // player for it.
        if (PlayerWindowExists()) {
            detail::ShowPromptBox(this, L"请去Karvona Player中定调");
        } else {
            RunVoiceKeyTest(*this);
        }
        break;
    case 108: detail::OpenWebPage(kWebShop, true); break;
    case 109: detail::OpenWebPage(kWebRecharge, true); break;
    case 110: QuitOrLogOff(); break;
    case 111:
        // The button is hidden and disabled before the request goes out, so one showing gives one
        // new request.
        if (kvwin::Wnd* retry = GetDlgItem(111)) {
            retry->ShowWindow(SW_HIDE);
            retry->EnableWindow(FALSE);
        }
        if (m_app != nullptr && m_app->Services().main != nullptr) m_app->Services().main->GetUserTone(1);
        break;
    case kSignatureLabelId:
        // The label gives way to the sign dialog's edit. It is hidden even when there is no sign
        // dialog.
        if (m_signDialog) ShowSignDialogEdit(*m_signDialog);
        if (kvwin::Wnd* label = GetDlgItem(kSignatureLabelId)) label->ShowWindow(SW_HIDE);
        break;
    default: break;
    }
}

LRESULT CKarvoMobileDlg::OnCommandMessage(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kMainCommandOpenPanel:
        SetForegroundWindow();
        ShowWindow(SW_SHOW);
        // A tool window has no taskbar button, so that style is taken off and the application
        // window style put on.
        ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
        return 0;
    case kMainCommandForum: detail::OpenWebPage(kWebForum, false); return 0;
    case kMainCommandPersonalSpace: {
        std::wstring address;
        {
            LockedLobby lobby = LockLobby();
            // The page is the blog entry, the user id and the ending: user 12 gives the entry
            // followed by 12.shtml. The text is built under the lock and opened after it, so the
            // lock is not held while the browser starts.
            address = lobby->addresses.Entry(kWebBlog) + lobby->session.userId + L".shtml";
        }
        kvwin::OpenWebAddress(address.c_str());
        return 0;
    }
    case kMainCommandLogOff: LogOff(); return 0;
    case kMainCommandSettings: OnButtonClick(106); return 0;
    case kMainCommandExit: ExitLobby(); return 0;
    // The base class is called by name, since this class's own WindowProc would find WM_COMMAND in
    // the table and come back here.
    default: return CLobbyPage::WindowProc(WM_COMMAND, wParam, lParam);
    }
}

LRESULT CKarvoMobileDlg::OnTrayIcon(WPARAM, LPARAM) {
    // The window handle and the id together name the icon to the shell, so uID must be the id
    // given to Create. NIF_ICON makes the shell change the picture and leave the rest.
    if (m_trayIcon.IsAdded()) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = GetSafeHwnd();
        data.uID = IDR_MAIN_TRAY_MENU;
        data.uFlags = NIF_ICON;
        data.hIcon = LoadLobbyIcon(IDI_TRAY_SIGNED_IN);
        Shell_NotifyIcon(NIM_MODIFY, &data);
    }
    return 0;
}

LRESULT CKarvoMobileDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    return m_trayIcon.OnTrayNotification(wParam, lParam);
}

LRESULT CKarvoMobileDlg::OnGoldMicInfo(WPARAM, LPARAM) {
    // An earlier notice is dropped before the new one is made, so at most one is held. The new one
    // is stored only if its window was created; otherwise it is freed at the end of the method.
    m_goldMicNotice.reset();
    auto notice = std::make_unique<CInforGoldMicDlg>(this);
    if (notice->Create(IDD_GOLD_MIC_NOTICE, this)) {
        notice->ShowWindow(SW_SHOW);
        m_goldMicNotice = std::move(notice);
    }
    RedrawRect(nullptr);
    return 0;
}

// Only the value 1 is acted on: it asks for the user's head picture again. Both services are
// needed, one for the id and one for the picture.
LRESULT CKarvoMobileDlg::OnNetPoor(WPARAM wParam, LPARAM) {
    if (wParam != 1 || m_app == nullptr) return 0;
    LobbyServices& services = m_app->Services();
    if (services.main == nullptr || services.userData == nullptr) return 0;
    std::wstring userId;
    services.main->GetUserID(userId);
    services.userData->GetHeadImg(userId);
    return 0;
}

LRESULT CKarvoMobileDlg::OnSignature(WPARAM wParam, LPARAM) {
    // wParam stands for a text kept elsewhere, which is withdrawn here. If there is none, the
    // message is dropped and the shown signature stays.
    std::optional<std::wstring> text = WithdrawPostedText(wParam);
    if (!text) return 0;
    // An empty signature is replaced before it is shown and remembered, so m_shownSignature holds
    // the replacement text too.
    if (text->empty()) *text = kNoSignature;
    SetSignatureText(*text);
    m_shownSignature = *text;
    return 0;
}

// Zero means success: the pending picture, if there is one, becomes the current one, and the
// chosen path becomes the account's address. The lock ends with the branch, before anything is
// redrawn.
LRESULT CKarvoMobileDlg::OnHeadIconResult(WPARAM wParam, LPARAM) {
    if (wParam != 0) {
        detail::ShowPromptBox(this, L"头像修改失败");
    } else {
        LockedLobby lobby = LockLobby();
        if (lobby->pendingHeadPicture) lobby->headPicture = lobby->pendingHeadPicture;
        lobby->account.headImageAddress = m_chosenHeadPicturePath;
    }
    // The personal page is enabled after a failure as well as a success, so the user can go on or
    // try again.
    if (m_personalPage && m_personalPage->GetSafeHwnd() != nullptr) {
        m_personalPage->EnableWindow(TRUE);
        m_personalPage->RedrawRect(nullptr);
    }
    RECT around = HeadPictureHoverRect();
    RedrawRect(&around);
    return 0;
}

}  // namespace lobby
