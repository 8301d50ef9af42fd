// The player's application object: its start (turning the program folder into the working
// folder, one running copy, the engine, skin, interfaces, session, devices and audio
// settings, then the main dialog while the lobby's window exists) and its exit, and the
// session and shared state every part of the player reads. One instance for the process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "karvo/copydata_protocol.h"
#include "kvwin/display.h"
#include "player/app_sets.h"
#include "player/audio_settings_apply.h"
#include "player/system_config.h"
#include "uikit/ui_config_manager.h"
#include "uikit/ui_definition.h"

namespace kvwin {
class SingleInstanceLock;
}
class AudioConfig;
class AudioDeviceConfig;
class COcxManager;
class CMainInterface;
class CSongInterface;
class CUploadInterface;
struct IVolControl;

// The voice key state: from the command line, and updated by the voice key test.
struct ToneState {
    std::int32_t known = 0;         // the member's voice key is known
    std::int32_t keyRowCount = 0;   // rows of the member's own keys; 0, never changed
    std::int32_t keyRows[9] = {};   // entries 1 to 9: not 0 = a key choice exists
    std::int32_t level = 0;         // userToneLevel
    std::int32_t sex = 1;           // userToneSex

    // Entry 1, the key choice the command line and the voice key test set (to 2).
    std::int32_t& KeyChoice() { return keyRows[0]; }
};

// A wave device of the lobby's choice (IWaveDevDes).
class IWaveDevDes {
public:
    virtual ~IWaveDevDes() = default;
    virtual int GetKind() const = 0;
    virtual int GetIndex() const = 0;
    virtual const std::wstring& GetName() const = 0;
};

class CWaveDevDes : public IWaveDevDes {
public:
    int GetKind() const override { return m_kind; }
    int GetIndex() const override { return m_index; }
    const std::wstring& GetName() const override { return m_name; }

    int m_kind = 0;    // 0 output, 1 input
    int m_index = 0;
    std::wstring m_name;
};

class CKarvonaPlayerApp {
public:
    // Becomes the process's application object; sets nothing but the members' defaults.
    CKarvonaPlayerApp();
    virtual ~CKarvonaPlayerApp();
    CKarvonaPlayerApp(const CKarvonaPlayerApp&) = delete;
    CKarvonaPlayerApp& operator=(const CKarvonaPlayerApp&) = delete;

    // The launch parameters as the lobby gave them (the arguments after the program name,
    // joined by blanks, or the text read from standard input); set before InitInstance.
    void SetCommandLine(std::wstring text) { m_commandLine = std::move(text); }

    // The start; always FALSE (the program ends when the main dialog ends).
    virtual BOOL InitInstance();
    // The exit, whatever the start reached; the result of the program.
    virtual int ExitInstance();

    int LoadResources();
    int OpenEngine();
    void ReleaseResources();
    void ApplyAudioSettings();
    void SaveMixerState();
    void RestoreMixerState();
    void ShowSplash(HWND parent, int step);
    void HideSplash(int step);
    // Posts UM_SPLASH_CLOSE to the splash window when there is one.
    void CloseSplash();
    void ChooseFonts();
    std::wstring GetFontName() const { return m_strFontName; }
    std::wstring GetAltFontName() const { return m_strAltFontName; }
    int LoadRecordVideoSize();
    int LoadSystemConfig();
    void SaveSystemConfig();
    int LoadLanguageTexts();
    void MarkDisplayModes();
    // The pictures of the album (a plain file name) into m_photoList; 0 after the notice
    // when a listed picture is gone.
    int LoadPhotoAlbumFile(const std::wstring& albumName);
    int ShowKeyChoice();

    // The settings of the current device choice, of the default choice, or null.
    AudioConfig* GetCurrentAudioConfig();
    AudioConfig* GetDefaultAudioConfig();
    AudioDeviceConfig* GetAudioDeviceConfig();
    // The voice against music delay (ms) last given to the engine, shared by the score
    // window and the audition.
    int& MicDelaySetting() { return m_settings.correctValue; }

    // The launch parameters into the map (a key given twice keeps its last value); a text
    // that is not XML leaves the map empty. Always true.
    bool ParseCommandLine(std::map<std::wstring, std::wstring>& params) const;

    int m_nOsMajorVersion = 0;
    SystemConfig m_settings;
    int m_nBackgroundMode = 4;   // 1 camera, 2 animation, 3 photo album, 4 music video
    int m_bAskBackground = 1;
    std::wstring m_strPhotoAlbum;
    std::vector<std::wstring> m_photoList;
    int m_bLoggedIn = 0;
    std::array<std::wstring, 13> m_serviceAddresses;
    // The player's own account login page.
    std::wstring m_strLoginUser;
    std::wstring m_strLoginPassword;
    std::wstring m_strLoginTicket;
    int m_nLoginState = 0;
    int m_nLoginResult = 0;
    std::wstring m_strRecordFolder;
    UIDefinitionTable m_texts;
    int m_bScreenSaverWasActive = 1;
    std::wstring m_strUserID;
    std::wstring m_strSecretKey;
    karvo::copydata::AccountStateRecord m_accountState{};
    ToneState m_toneState;
    std::wstring m_strFontName;
    std::wstring m_strAltFontName;
    int m_nRecordVideoWidth = 640;
    int m_nRecordVideoHeight = 480;
    DEVMODEW m_currentDisplayMode{};
    DEVMODEW m_displayMode{};
    UITypeItem* m_pScreenMode = nullptr;
    std::unique_ptr<kvwin::SingleInstanceLock> m_hMutex;
    CSongInterface* m_pSongInterface = nullptr;
    CUploadInterface* m_pUploadInterface = nullptr;
    CMainInterface* m_pMainInterface = nullptr;
    CAppSets m_sets;
    IVolControl* m_pVolControl = nullptr;
    std::array<CWaveDevDes, 2> m_waveDevices;   // 0 output, 1 input
    MixerState m_savedMixer;

protected:
    // The start's steps after the single instance, each false when the start ends.
    bool StartPlatform();
    bool LoadAudioChoices();
    bool OpenInterfaces();
    bool TakeSession(int& cameraIndex);
    bool OpenVolumeControl();
    bool LoadInterfaceDefinitions();
    void RunMainDialog(int cameraIndex);

    // The play queue's own hooks (made at start, deleted at exit).
    void CreatePlayQueue();
    void DeletePlayQueue();

private:
    std::wstring m_commandLine;
    std::unique_ptr<COcxManager> m_components;
    std::thread m_splashThread;
    std::atomic<HWND> m_splashWindow{nullptr};
};

// The process's application object (null before it is made and after it went).
CKarvonaPlayerApp* GetPlayerApp();

// The engine's one callback: the end of a song, posted to the main dialog.
void EngineEventCallback(int event, int param);

// The network results of the main and song services, and the upload events: handed on to
// the parts installed for them (neighbours.h).
int PlayerNetResultCallback(void* data, int count, int event, int result);
int UploadEventCallback(void* data, int count, int event, int result);

// The splash's start step of the program's start.
inline constexpr int kSplashStartStep = 101;
// The single-instance name of the player.
inline constexpr const wchar_t* kPlayerInstanceName = L"{199E3FC7-F686-461F-8A89-9D89B56707DC}";
