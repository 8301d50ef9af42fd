// The application object: start-up, the login window's run, the exit.
#include "lobby/lobby_app.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "dialog_templates.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "karvonet/main_interface.h"
#include "karvonet/room_interface.h"
#include "karvonet/user_data_interface.h"
#include "kvgdi/font.h"
#include "kvwin/cross_process.h"
#include "kvwin/metrics.h"
#include "kvwin/msgbox.h"
#include "kvwin/single_instance.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_state.h"
#include "lobby/login_dlg.h"
#include "lobby/login_windows.h"
#include "lobby/main_dlg.h"
#include "lobby/net_results.h"
#include "lobby/text_numbers.h"
#include "lobby_runtime.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/ini_files.h"
#include "lobbykit/lobby_components.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/tray_icon.h"
#include "lobbykit/user_city_manager.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/ocx_manager.h"
#include "uikit/ui_config_manager.h"
#include "window_helpers.h"

namespace lobby {
namespace {

// Set by the constructor and cleared by the destructor, so it is null before the application
// object exists and after it is gone; CLoginDlg tests the pointer it gets from Get() for that
// reason.
CKarvoMobileApp* g_app = nullptr;

// The room service's and the main service's device type: the lobby's terminal.
constexpr int kDeviceType = 6;
// How long the exit waits for handlers still inside a service call.
constexpr int kServiceCloseMs = 5000;

const wchar_t* const kUiFamilies[] = {L"微软雅黑", L"黑体", L"楷体", L"宋体", L"微軟正黑體"};
// The order decides, not just the content: on a machine that has only 黑体 and 楷体 of these, the
// first list yields 黑体 and this one 楷体.
const wchar_t* const kSecondFamilies[] = {L"微软雅黑", L"楷体", L"楷体_GB2312", L"黑体", L"宋体", L"微軟正黑體"};

// Takes the array by reference so that its length is deduced and a list can grow without a count
// to keep in step. An empty result means that no family could be created.
template <std::size_t Count>
std::wstring FirstAvailableFamily(const wchar_t* const (&families)[Count]) {
    for (const wchar_t* family : families) {
        if (kvgdi::CanCreateFontFamily(family)) return family;
    }
    return {};
}

// Runtimes of ended sessions: KarvoNet's threads may report until the process ends, so
// what they reach is never freed.
std::vector<std::unique_ptr<LobbyRuntime>>& RetiredRuntimes() {
    // Allocated and never deleted, so not even the destruction of statics at process exit frees
    // the runtimes it holds.
    static auto* retired = new std::vector<std::unique_ptr<LobbyRuntime>>;
    return *retired;
}

}  // namespace

CKarvoMobileApp::CKarvoMobileApp() { g_app = this; }

CKarvoMobileApp::~CKarvoMobileApp() {
    // The main dialog goes while g_app and the volume interfaces are still there, so code that
    // runs during its destruction can still reach them.
    m_ownedMainDlg.reset();
    SetVolume(nullptr);
    if (g_app == this) g_app = nullptr;
}

CKarvoMobileApp* CKarvoMobileApp::Get() { return g_app; }

// Takes over the caller's reference: there is no AddRef here, and the next call or the destructor
// releases it. The IDeviceSel pointer is a second reference to be released on its own, and passing
// null drops both.
void CKarvoMobileApp::SetVolume(IVolControl* volume) {
    if (m_deviceSelection != nullptr) m_deviceSelection->Release();
    m_deviceSelection = nullptr;
    if (m_volume != nullptr) m_volume->Release();
    m_volume = volume;
    if (m_volume != nullptr) {
        void* selection = nullptr;
        // A control without this interface is still accepted; m_deviceSelection then stays null.
        if (SUCCEEDED(m_volume->QueryInterface(IID_IDeviceSel, &selection))) {
            m_deviceSelection = static_cast<IDeviceSel*>(selection);
        }
    }
}

void CKarvoMobileApp::SetupFonts() {
    m_fontName = FirstAvailableFamily(kUiFamilies);
    m_secondFontName = FirstAvailableFamily(kSecondFamilies);
}

// Any non-negative result of KarvoOpenW counts as success and becomes 1; a negative one becomes 0,
// which stops the start-up.
int CKarvoMobileApp::OpenEngine() {
    const std::wstring folder = GetExeFolder() + L"/";
    return KarvoOpenW(folder.c_str()) >= 0 ? 1 : 0;
}

int CKarvoMobileApp::LoadUIDefinitions(const std::wstring& path, UIDefinitionTable& table) {
    return LoadUIDefinitionFile(path, table) == 1 ? 1 : 0;
}

// Settings the file doesn't give keep the values the members already have, be it because the whole
// file is missing or because one key yields an empty text. A written zero is a value: "MIC=0" sets
// m_MIC to 0, while "MIC=" leaves it alone.
void CKarvoMobileApp::ReadSettings() {
    const std::wstring path = CopyIniPath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(karvo::WideToUtf8(path), error)) return;
    const auto take = [&](const wchar_t* section, const wchar_t* key, int& value) {
        const std::wstring text = ReadIniString(section, key, path);
        if (!text.empty()) value = WideToInt(text);
    };
    take(kAudioSetSection, L"VOL", m_VOL);
    take(kAudioSetSection, L"MIC", m_MIC);
    take(kAudioSetSection, L"MICRC", m_MICRC);
    take(kExitSetupSection, L"ExitFlg", m_ExitFlg);
    take(kExitSetupSection, L"SaveFlg", m_SaveFlg);
}

// Both locks are made even when the first name is already taken, and the later test overrides the
// earlier one: with both names present the state ends as 2. They are kept in members so that the
// names stay held after this method returns.
bool CKarvoMobileApp::TakeSingleInstance() {
    m_firstLock = std::make_unique<kvwin::SingleInstanceLock>(kFirstInstanceName);
    if (m_firstLock->AlreadyExists()) m_singleInstanceState = 1;
    m_secondLock = std::make_unique<kvwin::SingleInstanceLock>(kSecondInstanceName);
    if (m_secondLock->AlreadyExists()) m_singleInstanceState = 2;
    if (m_singleInstanceState == 0) return true;
    // #32770 is the system's class for every standard dialog, so it is the title that singles out
    // the running lobby.
    if (const HWND running = ::FindWindow(L"#32770", L"Karvona 2012")) {
        ::BringWindowToTop(running);
        ::SetForegroundWindow(running);
    }
    return false;
}

// The runtime and its context are put in place before any callback is registered, because a
// handler that finds no context does nothing and its result would be lost. Without the main
// service the others cannot be made, so the method returns early with their pointers unset;
// callers therefore test each service pointer before use.
void CKarvoMobileApp::MakeNetworkServices() {
    m_runtime = std::make_unique<LobbyRuntime>(m_services);
    SetLobbyNetContext(&m_runtime->context);
    m_services.main = CMainInterface::CreateInstance();
    if (m_services.main == nullptr) return;
    m_services.main->SetCallBackFunc(&LobbyNetResultCallback);
    m_services.room = CRoomInterface::CreateInstance(static_cast<void*>(m_services.main));
    m_services.userData = CUserDataInterface::CreateInstance(static_cast<void*>(m_services.main));
    if (m_services.room != nullptr) {
        m_services.room->SetCallBackFunc(&LobbyNetResultCallback);
        m_services.room->SetDevType(kDeviceType);
    }
    m_services.main->SetDevType(L"6");
    if (m_services.userData != nullptr) {
        m_services.userData->SetCallBackFunc(&LobbyNetResultCallback);
        // Comes after SetCallBackFunc, so that whatever this call reports reaches the handlers.
        m_services.userData->GetEnternetLinkAdrr(kDeviceType);
    }
    m_networkMade = true;
}

// Runs the whole program, not just its set-up: the login window's modal loop is in here, and the
// main window lives inside that loop. FALSE is therefore returned after a normal session as well
// as after a failed start, and cannot be used to tell them apart.
BOOL CKarvoMobileApp::InitInstance() {
    const std::string folder = karvo::WideToUtf8(GetExeFolder());
    // Relative paths depend on this: CLoginDlg opens its saved login in ".", which must be the
    // program's folder whatever directory the lobby was started from.
    if (folder.empty() || ::chdir(folder.c_str()) != 0) return FALSE;
    kvwin::SetApplicationTitle(L"KarvoMobile");
    // Messages between the programs come first: a second lobby finds the first through them.
    kvwin::StartCrossProcessMessaging();
    if (!TakeSingleInstance()) return FALSE;

    SetupFonts();
    RegisterLobbyTemplates();
    RegisterLobbyTrayMenus();
    // The kit is given the address of m_definitions while the table is still unfilled;
    // LoadUIDefinitions fills the same object a few steps below, before any window is made.
    lobbykit::InstallLobbyKit(&m_definitions);
    if (!m_fontName.empty()) uikit::SetApplicationFontName(m_fontName);
    lobbykit::LoadLobbyImages();
    if (LoadUIDefinitions(ProgramPath(lobbykit::kLobbyUIDefinitionFile), m_definitions) == 0) {
        ::MessageBox(nullptr, L"UI定义文件错误!", L"KarvoMobile", MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    m_components = std::make_unique<COcxManager>();
    m_components->Load(ProgramPath(lobbykit::kComponentListFile));
    CUserCityManager::GetInstance()->Load(ProgramPath(lobbykit::kCityDictionaryFile));
    if (GetOsMajorVersion(m_osMajorVersion) == 0) {
        detail::ShowPromptBox(nullptr, L"GetOsVersion ERROR!");
        return FALSE;
    }
    IVolControl* volume = nullptr;
    // Needs the component list loaded above. The pointer starts as null and SetVolume accepts
    // null, so one test of m_volume afterwards covers a failed creation.
    lobbykit::CreateVolControl(*m_components, &volume);
    SetVolume(volume);
    if (m_volume == nullptr) {
        detail::ShowPromptBox(nullptr, L"Load KarvoVolCtrl.dll error!");
        return FALSE;
    }
    ReadSettings();
    if (OpenEngine() == 0) {
        detail::ShowPromptBox(nullptr, L"KarvoOpen() of Karvona.dll not open file");
        return FALSE;
    }
    {
        // The addresses are set before the services can report anything. The lock ends with this
        // block, since handlers on other threads take the same lock while the services start.
        LockedLobby lobby = LockLobby();
        lobby->addresses.Reset(ReadWebSite(CopyIniPath()));
    }
    MakeNetworkServices();
    {
        LockedLobby lobby = LockLobby();
        lobby->account = LobbyAccount{};
    }
    // Asked before the login window exists. An answer already recorded by then is found by
    // CLoginDlg::OnInitDialog in the session data; a later one reaches the window as
    // kPauseAnswered.
    if (m_services.main != nullptr) m_services.main->GetPauseMsg(kDeviceType);

    {
        CLoginDlg login(nullptr);
        login.DoModal();
        // The main window goes before the login window it returns to.
        m_ownedMainDlg.reset();
        m_mainDlg = nullptr;
        // Also clears the handle in the window link, so handlers that are still running stop
        // posting to the login window.
        SetLoginDialog(nullptr);
    }
    return FALSE;
}

// The order matters. Waits, boxes and sends are ended first, so no handler stays blocked on this
// thread; then the sessions are ended, the gate is closed and the separate threads are joined.
// Only after that is the context withdrawn and the runtime retired.
int CKarvoMobileApp::ExitInstance() {
    if (m_runtime) {
        m_runtime->context.waits.Close();
        m_runtime->windows.Close();
    }
    if (m_services.room != nullptr) m_services.room->LogOut();
    if (m_services.main != nullptr) m_services.main->ResetSession();
    if (m_runtime) {
        // No handler calls a service any more, and none is inside one, before the
        // user-data service goes.
        m_runtime->actions.Close(kServiceCloseMs);
        m_runtime->windows.JoinApart();
        SetLobbyNetContext(nullptr);
        RetiredRuntimes().push_back(std::move(m_runtime));
    }
    if (m_services.userData != nullptr) {
        CUserDataInterface::ReleaseInstance();
        // KarvoNetActions holds a reference to m_services and tests this pointer before using it,
        // so it must not keep the released address.
        m_services.userData = nullptr;
    }
    {
        LockedLobby lobby = LockLobby();
        lobby->account = LobbyAccount{};
    }
    KarvoSetCBFun(nullptr);
    m_components.reset();
    CUserCityManager::DestroyInstance();
    CUIConfigManager::DestroyInstance();
    // The pictures go last, with every window that borrowed them gone.
    CImageResManager::DestroyInstance();
    return 0;
}

void CKarvoMobileApp::ShowMainWindow() {
    // Withdraws the old window's handle from the handlers before that window is destroyed. Each
    // successful login comes through here, so a dialog of an earlier session may still be owned.
    SetMainDialog(nullptr);
    if (m_ownedMainDlg) {
        m_ownedMainDlg->DestroyWindow();
        m_ownedMainDlg.reset();
    }
    m_ownedMainDlg = std::make_unique<CKarvoMobileDlg>(nullptr);
    if (!m_ownedMainDlg->Create(IDD_KARVOMOBILE_DIALOG, nullptr)) return;
    m_ownedMainDlg->ShowWindow(SW_SHOW);
    // At the corner of the account overlay, kept on the screen.
    RECT overlay{kOverlayLeft, kOverlayTop, 0, 0};
    if (m_loginDlg != nullptr && m_loginDlg->Overlay() != nullptr) {
        m_loginDlg->Overlay()->GetWindowRect(&overlay);
    }
    constexpr int kWidth = 350;
    constexpr int kHeight = 597;
    // Example on a 1920 by 1080 screen: the largest x is 1920 - 350 = 1570 and the largest y 1080
    // - 597 = 483, so an overlay at (1700, 600) gives (1570, 483). On a screen smaller than the
    // window the limit is negative and the outer max gives 0.
    const int x = std::max(0, std::min<int>(overlay.left, GetSystemMetrics(SM_CXSCREEN) - kWidth));
    const int y = std::max(0, std::min<int>(overlay.top, GetSystemMetrics(SM_CYSCREEN) - kHeight));
    m_ownedMainDlg->SetWindowPos(HWND_TOPMOST, x, y, kWidth, kHeight, SWP_SHOWWINDOW);
}

void CKarvoMobileApp::ResetSession() {
    {
        LockedLobby lobby = LockLobby();
        ResetSessionData(*lobby);
    }
    // Done after the lock is released, so that a thread whose wait ends here can take the lobby
    // lock at once.
    EndSessionWaits();
}

void CKarvoMobileApp::EndSessionWaits() {
    // There is no runtime before MakeNetworkServices or after ExitInstance has retired it.
    if (m_runtime) m_runtime->context.waits.EndSession();
}

// The handle is read now and not followed later, so the dialog must already have its window. Null
// clears the handlers' target but leaves the window layer's main window as it was.
void CKarvoMobileApp::SetMainDialog(CKarvoMobileDlg* dialog) {
    m_mainDlg = dialog;
    if (m_runtime) m_runtime->windows.SetMainWindow(dialog != nullptr ? dialog->GetSafeHwnd() : nullptr);
    if (dialog != nullptr) kvwin::SetMainWindow(dialog->GetSafeHwnd());
}

void CKarvoMobileApp::SetLoginDialog(CLoginDlg* dialog) {
    m_loginDlg = dialog;
    if (m_runtime) m_runtime->windows.SetLoginWindow(dialog != nullptr ? dialog->GetSafeHwnd() : nullptr);
    // The login window counts as the program's main window only while no main dialog is
    // registered, so registering it cannot displace an open one.
    if (dialog != nullptr && m_mainDlg == nullptr) kvwin::SetMainWindow(dialog->GetSafeHwnd());
}

// True for the first caller only; a login window made later in the same run gets false and does
// not start the updater again.
bool CKarvoMobileApp::TakeUpdaterStart() {
    if (m_updaterStarted) return false;
    m_updaterStarted = true;
    return true;
}

}  // namespace lobby
