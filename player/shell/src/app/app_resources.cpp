// The application's resources: the engine, the component list, the skin and screen
// modes, the settings file, the UI definition, the fonts and the splash.
#include <filesystem>

#include "karvona/karvona.h"
#include "kvgdi/font.h"
#include "kvwin/display.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "startup_message.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/ocx_manager.h"
#include "uikit/skin_names.h"

namespace {

// Brings up what the rest of the program draws and plays with, and takes it down again. The engine
// opens first, since without it no component, skin or screen mode is loaded. The interface
// definitions come later: they need the screen modes loaded here and the directories from the
// settings file. Release runs largely in reverse, with the component manager going last. The
// splash lives on its own thread and shares only the atomic window handle with this code.
constexpr const wchar_t* kEngineDataFile = L"/Data/Halvern-Lite.dat";
constexpr const wchar_t* kComponentList = L"Data/AppSets/ocx.xml";

constexpr const wchar_t* kFontFamilies[] = {L"微软雅黑", L"黑体", L"楷体", L"宋体", L"微軟正黑體"};
constexpr const wchar_t* kAltFontFamilies[] = {L"微软雅黑", L"楷体", L"楷体_GB2312", L"黑体", L"宋体", L"微軟正黑體"};

template <std::size_t Count>
std::wstring FirstInstalled(const wchar_t* const (&families)[Count]) {
    // The array order is the preference. With only 黑体 and 楷体 installed, the main font becomes 黑体
    // and the alternative 楷体, because the two lists rank them differently. With none installed the
    // name is empty.
    for (const wchar_t* family : families)
        if (kvgdi::CanCreateFontFamily(family)) return family;
    return {};
}

}  // namespace

int CKarvonaPlayerApp::OpenEngine() {
    const int opened = KarvoOpenW((GetExeFolder() + kEngineDataFile).c_str());
    // Set even when opening failed; ReleaseResources takes it off again.
    KarvoSetCBFun(&EngineEventCallback);
    if (opened < 0) {
        player::ShowStartupMessage(L"KarvoOpen() of Karvona.dll not open file");
        return 0;
    }
    return 1;
}

int CKarvonaPlayerApp::LoadResources() {
    if (OpenEngine() == 0) {
        HideSplash(kSplashStartStep);
        return 0;
    }
    m_components = std::make_unique<COcxManager>();
    m_components->Load(ProgramPath(kComponentList));
    player::TheRecording().CreateMixManager();
    CImageResManager::GetInstance()->Load(ProgramPath(uikit::kSkinPackageFile), ProgramPath(uikit::kImageListFile));
    CUIConfigManager::GetInstance()->Load(ProgramPath(uikit::kScreenModeFile));
    return 1;
}

void CKarvonaPlayerApp::ReleaseResources() {
    // The volume object was created through the component manager, so its reference is given back
    // before m_components goes at the end.
    if (m_pVolControl != nullptr) m_pVolControl->Release();
    m_pVolControl = nullptr;
    CUIConfigManager::DestroyInstance();
    // The mode came from CUIConfigManager, so the pointer must not outlive that instance.
    m_pScreenMode = nullptr;
    CImageResManager::DestroyInstance();
    KarvoSetCBFun(nullptr);
    // Only a playing song is stopped here; the main dialog's quit stopped it already.
    constexpr int kPlaying = 1;
    constexpr int kStopped = 3;
    constexpr int kPollMs = 100;
    constexpr int kLimitMs = 5000;
    if (KarvoGetPlayState() == kPlaying) {
        KarvoStop();
        // Waits for the engine to report the stop before the mix manager and components go. Each
        // round adds 100 to waited, so after 50 rounds the release goes on even if the engine has
        // not stopped.
        for (int waited = 0; KarvoGetPlayState() != kStopped && waited < kLimitMs; waited += kPollMs)
            kvwin::WaitServingSends([] { return false; }, {-1, kPollMs});
    }
    player::TheRecording().DeleteMixManager();
    m_components.reset();
}

int CKarvonaPlayerApp::LoadSystemConfig() { return LoadSystemConfigFile(SystemConfigFilePath(), m_settings) ? 1 : 0; }

void CKarvonaPlayerApp::SaveSystemConfig() { SaveSystemConfigFile(m_settings, SystemConfigFilePath()); }

int CKarvonaPlayerApp::LoadLanguageTexts() {
    if (LoadUIDefinitionFile(ProgramPath(m_settings.xmlUiDirectory + uikit::kUIDefinitionFile), m_texts) != 1) return 0;
    // Hands over the address of m_texts, and only after a successful load; a failed one leaves the
    // kit's table as it was.
    uikit::SetUIDefinitionTable(&m_texts);
    return 1;
}

void CKarvonaPlayerApp::MarkDisplayModes() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // Index 0 upwards walks the modes of the current display until the call reports that there are
    // no more.
    for (DWORD index = 0; ::EnumDisplaySettings(nullptr, index, &mode); ++index) {
        CUIConfigManager::GetInstance()->MarkDisplayMode(
            {static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight), static_cast<int>(mode.dmBitsPerPel),
             static_cast<int>(mode.dmDisplayFrequency)});
    }
}

int CKarvonaPlayerApp::LoadRecordVideoSize() {
    const UIDefinitionTable::Definition* definition = m_texts.Find(uikit::kWindowRecordMode);
    if (definition == nullptr) return 1;
    for (const UIElement& element : *definition) {
        // The first VIDEO_SIZE element decides. Without one, or without the window's definition,
        // the sizes keep their values and the result is still 1.
        if (element.tag != L"VIDEO_SIZE") continue;
        m_nRecordVideoWidth = element.Number(L"WIDTH");
        m_nRecordVideoHeight = element.Number(L"HEIGHT");
        break;
    }
    return 1;
}

void CKarvonaPlayerApp::ChooseFonts() {
    m_strFontName = FirstInstalled(kFontFamilies);
    m_strAltFontName = FirstInstalled(kAltFontFamilies);
    uikit::SetApplicationFontName(m_strFontName);
}

bool CKarvonaPlayerApp::LoadInterfaceDefinitions() {
    ::EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &m_currentDisplayMode);
    MarkDisplayModes();
    // Needs the marks just made, since it picks from the modes found available.
    m_pScreenMode = CUIConfigManager::GetInstance()->GetFirstAvailable();
    if (LoadLanguageTexts() == 0) {
        player::ShowStartupMessage(L"UI定义文件错误!", MB_ICONWARNING);
        return false;
    }
    uikit::SetSkinPictureFolder(m_settings.skinPicDirectory);
    LoadRecordVideoSize();
    ChooseFonts();
    HideSplash(kSplashStartStep);
    return true;
}

// The splash runs on a thread of its own, reached by posted messages only.
void CKarvonaPlayerApp::ShowSplash(HWND parent, int step) {
    if (step > kSplashStartStep) return;
    if (HWND splash = m_splashWindow.load()) {
        ::PostMessage(splash, UM_SPLASH_PROGRESS, static_cast<WPARAM>(step), 0);
        return;
    }
    // The thread was started but no window is known, as while the splash is still coming up.
    // Assigning a new thread over a joinable one would end the program through std::terminate.
    if (m_splashThread.joinable()) return;
    // The lambda holds this and passes m_splashWindow on, so the application object must outlive
    // the thread.
    m_splashThread = std::thread([this, parent, step] { player::TheLoginWindows().RunSplash(parent, step, m_splashWindow); });
}

void CKarvonaPlayerApp::HideSplash(int step) {
    if (step > kSplashStartStep) return;
    if (HWND splash = m_splashWindow.load()) ::PostMessage(splash, WM_SHOWWINDOW, 0, 0);
}

void CKarvonaPlayerApp::CloseSplash() {
    // Only posts and returns at once; m_splashThread still has to be joined before it is
    // destroyed.
    if (HWND splash = m_splashWindow.load()) ::PostMessage(splash, UM_SPLASH_CLOSE, 0, 0);
}
