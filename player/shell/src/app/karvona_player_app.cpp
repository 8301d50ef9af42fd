// The application object: its start and its exit, step by step.
#include "player/karvona_player_app.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "karvo/copydata_protocol.h"
#include "karvo/components/vol_control.h"
#include "karvona/karvona.h"
#include "karvonet/main_interface.h"
#include "karvonet/song_interface.h"
#include "karvonet/upload_interface.h"
#include "kvwin/cross_process.h"
#include "kvwin/display.h"
#include "kvwin/msgbox.h"
#include "kvwin/single_instance.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "startup_message.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/ocx_manager.h"

namespace {

std::atomic<CKarvonaPlayerApp*> g_app{nullptr};

}  // namespace

CKarvonaPlayerApp* GetPlayerApp() { return g_app.load(std::memory_order_acquire); }

CKarvonaPlayerApp::CKarvonaPlayerApp() {
    m_waveDevices[0].m_kind = 0;
    m_waveDevices[1].m_kind = 1;
    g_app.store(this, std::memory_order_release);
}

CKarvonaPlayerApp::~CKarvonaPlayerApp() {
    if (m_splashThread.joinable()) m_splashThread.join();
    uikit::SetUIDefinitionTable(nullptr);
    CKarvonaPlayerApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

BOOL CKarvonaPlayerApp::InitInstance() {
    // 1. The program folder is the working folder: every file the player names lies there.
    const std::wstring folder = GetExeFolder();
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(folder), error);

    // 2. One player per member. Without messages between programs the lobby is never found,
    // and the start ends silently at its last step.
    kvwin::StartCrossProcessMessaging();
    m_hMutex = std::make_unique<kvwin::SingleInstanceLock>(kPlayerInstanceName);
    if (m_hMutex->AlreadyExists()) {
        if (HWND running = ::FindWindow(karvo::copydata::kDialogClass, karvo::copydata::kPlayerWindowTitle)) {
            ::BringWindowToTop(running);
            ::SetForegroundWindow(running);
        }
        return FALSE;
    }

    // 3.-7. The screen saver, the platform's services, the splash.
    if (!StartPlatform()) return FALSE;
    // 8.-9. The audio device choices and the settings file.
    if (!LoadAudioChoices()) return FALSE;
    if (LoadSystemConfig() != 1) {
        player::ShowStartupMessage(L"LoadSysConfigError");
        return FALSE;
    }
    // 10. The system's version.
    if (GetOsMajorVersion(m_nOsMajorVersion) == 0) {
        player::ShowStartupMessage(L"GetOsVersion ERROR!");
        return FALSE;
    }
    // 11. Engine, components, mix queue, skin, screen modes.
    if (LoadResources() == 0) return FALSE;
    // 12.-14. The network interfaces and the session.
    if (!OpenInterfaces()) return FALSE;
    int cameraIndex = 0;
    if (!TakeSession(cameraIndex)) return FALSE;
    // 15.-20. The volume object, the devices and the audio settings.
    if (!OpenVolumeControl()) return FALSE;
    // 21. The record folder.
    m_strRecordFolder = folder + L"/Temp";
    std::filesystem::create_directory(std::filesystem::path(m_strRecordFolder), error);
    // 22.-24. Display modes, the UI definition, the record video size and the fonts.
    if (!LoadInterfaceDefinitions()) return FALSE;
    // 25.-26.
    m_bLoggedIn = 1;
    m_displayMode = m_currentDisplayMode;
    if (m_pScreenMode != nullptr) {
        m_displayMode.dmPelsWidth = static_cast<DWORD>(m_pScreenMode->mode.pixelsWidth);
        m_displayMode.dmPelsHeight = static_cast<DWORD>(m_pScreenMode->mode.pixelsHeight);
        m_displayMode.dmBitsPerPel = static_cast<DWORD>(m_pScreenMode->mode.bitsPerPixel);
        m_displayMode.dmDisplayFrequency = static_cast<DWORD>(m_pScreenMode->mode.displayFrequency);
    }
    RunMainDialog(cameraIndex);
    return FALSE;
}

bool CKarvonaPlayerApp::StartPlatform() {
    BOOL active = TRUE;
    ::SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    m_bScreenSaverWasActive = active ? 1 : 0;
    if (active) ::SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
    // The play queue; the component, drawing and movie services need no start here.
    CreatePlayQueue();
    ShowSplash(nullptr, kSplashStartStep);
    return true;
}

// Runs the main dialog only while the lobby's window exists; otherwise the player ends
// silently, having done the whole start.
void CKarvonaPlayerApp::RunMainDialog(int cameraIndex) {
    if (::FindWindow(karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle) == nullptr) return;
    RegisterKitAccelerators();
    CKarvonaPlayerDlg dialog(kMainDialogWindowName);
    dialog.SetCameraIndex(cameraIndex);
    dialog.DoModal();
}

int CKarvonaPlayerApp::ExitInstance() {
    // 1.-3. The record folder's work files, the interfaces, the mixer as it was.
    if (!m_strRecordFolder.empty()) player::TheRecording().CleanWorkFolder();
    if (m_pSongInterface != nullptr) CSongInterface::ReleaseInstance();
    if (m_pUploadInterface != nullptr) CUploadInterface::ReleaseInstance();
    if (m_pMainInterface != nullptr) CMainInterface::ReleaseInstance();
    m_pSongInterface = nullptr;
    m_pUploadInterface = nullptr;
    m_pMainInterface = nullptr;
    RestoreMixerState();
    // 4. The volume object, the skin, the engine, the mix queue.
    ReleaseResources();
    // 5.-7. The audio settings files, the screen saver.
    m_sets.SaveAll();
    if (m_bScreenSaverWasActive) ::SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
    // 8. The settings file and the single-instance lock.
    SaveSystemConfig();
    CloseSplash();
    if (m_splashThread.joinable()) m_splashThread.join();
    m_hMutex.reset();
    // 9. The play queue.
    DeletePlayQueue();
    kvwin::StopCrossProcessMessaging();
    return 0;
}

void EngineEventCallback(int, int) {
    if (HWND dialog = GetMainDialogWindow()) ::PostMessage(dialog, UM_SONG_ENDED, 0, 0);
}

int PlayerNetResultCallback(void* data, int count, int event, int result) {
    return player::TheNetResults().OnNetResult(data, count, event, result);
}

int UploadEventCallback(void* data, int count, int event, int result) {
    return player::TheRecording().OnUploadEvent(data, count, event, result);
}
