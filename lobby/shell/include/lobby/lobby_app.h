// The lobby's application object: the start-up in its fixed order (single instance, fonts,
// skin and definitions, component list, city dictionary, volume object, settings, engine,
// then the network services), the login window's modal run that hosts the whole session,
// and the exit. The windows reach the services, the volume object and the settings here.
#pragma once

#include <memory>
#include <string>

#include "karvo/components/vol_control.h"
#include "kvwin/types.h"
#include "uikit/ui_definition.h"

class CMainInterface;
class CRoomInterface;
class CUserDataInterface;
class COcxManager;

namespace kvwin {
class SingleInstanceLock;
}

namespace lobby {

class CKarvoMobileDlg;
class CLoginDlg;
class LobbyRuntime;

// The three KarvoNet services, made once at start-up and kept across log off and log in;
// null until then (and in tests that run windows without services).
struct LobbyServices {
    CMainInterface* main = nullptr;
    CRoomInterface* room = nullptr;
    CUserDataInterface* userData = nullptr;
};

// The settings of "Data/SystemConfg.ini" the application keeps.
inline constexpr const wchar_t* kAudioSetSection = L"AudioSet";
inline constexpr const wchar_t* kExitSetupSection = L"ExitSetup";

class CKarvoMobileApp {
public:
    // The one application object; the last one made until it goes.
    CKarvoMobileApp();
    ~CKarvoMobileApp();
    CKarvoMobileApp(const CKarvoMobileApp&) = delete;
    CKarvoMobileApp& operator=(const CKarvoMobileApp&) = delete;

    static CKarvoMobileApp* Get();

    // The start-up, then the login window's run; always FALSE, as the program ends after it.
    BOOL InitInstance();
    int ExitInstance();
    void SetupFonts();
    std::wstring GetFontName() const { return m_fontName; }
    const std::wstring& SecondFontName() const { return m_secondFontName; }
    int OpenEngine();
    static int LoadUIDefinitions(const std::wstring& path, UIDefinitionTable& table);
    // After a successful login: the main window, topmost at the overlay's corner.
    void ShowMainWindow();
    // A log off: the session's values back to their start, and its waits ended.
    void ResetSession();
    // Ends the waits of the session that is over (any log off).
    void EndSessionWaits();
    // The settings of the settings file; start values when it is missing.
    void ReadSettings();

    LobbyServices& Services() { return m_services; }
    // The volume object (owned; null until made) and its device choice (null when it has none).
    IVolControl* Volume() const { return m_volume; }
    IDeviceSel* DeviceSelection() const { return m_deviceSelection; }
    void SetVolume(IVolControl* volume);

    CLoginDlg* LoginDialog() const { return m_loginDlg; }
    CKarvoMobileDlg* MainDialog() const { return m_mainDlg; }
    // The main window tells the application it exists (and that it is gone, with null).
    void SetMainDialog(CKarvoMobileDlg* dialog);
    void SetLoginDialog(CLoginDlg* dialog);
    // The login window's one start of the updater per start of the program.
    bool TakeUpdaterStart();

    int m_VOL = 40960;     // playback volume, 0..65535
    int m_MIC = 57670;     // microphone volume
    int m_MICRC = 8519;    // microphone recording volume
    int m_ExitFlg = 0;     // 0 close hides to the tray, 1 close quits
    int m_SaveFlg = 0;     // 1: the exit choice is remembered
    int m_singleInstanceState = 0;
    int m_osMajorVersion = 0;
    UIDefinitionTable m_definitions;

private:
    bool TakeSingleInstance();
    void MakeNetworkServices();

    std::wstring m_fontName;
    std::wstring m_secondFontName;
    LobbyServices m_services;
    IVolControl* m_volume = nullptr;
    IDeviceSel* m_deviceSelection = nullptr;
    std::unique_ptr<COcxManager> m_components;
    std::unique_ptr<kvwin::SingleInstanceLock> m_firstLock;
    std::unique_ptr<kvwin::SingleInstanceLock> m_secondLock;
    std::unique_ptr<LobbyRuntime> m_runtime;   // what the network handlers reach
    std::unique_ptr<CKarvoMobileDlg> m_ownedMainDlg;
    CLoginDlg* m_loginDlg = nullptr;
    CKarvoMobileDlg* m_mainDlg = nullptr;
    bool m_updaterStarted = false;
    bool m_networkMade = false;
};

// The application's single-instance names.
inline constexpr const wchar_t* kFirstInstanceName = L"ONE_INSANCE_MAIN_FRAME";
inline constexpr const wchar_t* kSecondInstanceName = L"199E3FC7-F686-461F-8A89-9D89B56707DC";

}  // namespace lobby
