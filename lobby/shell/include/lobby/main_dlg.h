// The lobby's main window while a member is signed in: the member panel (head picture,
// nickname, counts, balance, membership period, gold microphone, voice tone), the buttons
// to the service's pages, the player, the settings and the voice key test, the tray icon
// and the sound device watch. It takes the network handlers' messages, the player's
// copy-data messages and the player's charges. The member pages reach its device lists,
// its popups and its head picture path here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "karvonet/getter_interfaces.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "kvwin/devices.h"
#include "kvwin/message_map.h"
#include "lobby/device_maps.h"
#include "lobbykit/lobby_page.h"
#include "lobbykit/tray_icon.h"

namespace lobby {

class CKarvoMobileApp;

inline constexpr UINT IDD_KARVOMOBILE_DIALOG = 102;
inline constexpr const wchar_t* kMainWindowName = L"CKarvoMobileDlg";

// The panel's texts of the UI definition the window draws beside or shows by membership.
inline constexpr int kLevelString = 1002;
inline constexpr int kVideoCountString = 1003;
inline constexpr int kExperienceString = 1004;
inline constexpr int kReviewCountString = 1005;
inline constexpr int kPeriodString = 2001;
inline constexpr int kFreeSongsString = 2002;
inline constexpr int kFreeRecordingsString = 2003;
inline constexpr int kBalanceString = 3002;
inline constexpr int kGoldMicString = 3003;
inline constexpr int kDueDateString = 3004;
inline constexpr int kPayTypeString = 3005;
inline constexpr int kToneLinkString = 3006;
inline constexpr int kToneTestString = 3007;
// The signature label, a button of the definition, and its text without a signature.
inline constexpr int kSignatureLabelId = 210;
inline constexpr const wchar_t* kNoSignature = L"说点什么吧~";
// The device page's title, by which an open one is found and closed.
inline constexpr const wchar_t* kDevSelectTitle = L"DevSelectAvailable";

class CKarvoMobileDlg : public CLobbyPage {
public:
    explicit CKarvoMobileDlg(kvwin::Wnd* parent = nullptr);
    ~CKarvoMobileDlg() override;

    // The member panel, over the definition's background and texts.
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The signature label: the text whole when it fits, else its beginning and "...";
    // the tool tip always holds the whole text.
    void SetSignatureText(const std::wstring& text);
    std::wstring SignatureLabelText() const;

    // Sound devices (also for the settings and device pages).
    bool FillDeviceMaps() { return m_devices.FillDeviceMaps(); }
    bool SelectInputDevice(int index);
    bool SelectOutputDevice(int index);
    std::wstring GetInputDeviceName(int index) const { return m_devices.GetInputDeviceName(index); }
    std::wstring GetOutputDeviceName(int index) const { return m_devices.GetOutputDeviceName(index); }
    int FindInputDeviceIndex(const std::wstring& name) const { return m_devices.FindInputDeviceIndex(name); }
    int FindOutputDeviceIndex(const std::wstring& name) const { return m_devices.FindOutputDeviceIndex(name); }
    // The device check after a change; sets and returns the changed flag.
    bool CheckDevices();
    // Tells the player the devices after a change (4 after a removal, 9225 after an
    // arrival); they become the devices in use when a message went.
    void SendDeviceChoice(int outputIndex, const std::wstring& outputName, int inputIndex,
                          const std::wstring& inputName);
    LobbyDevices& Devices() { return m_devices; }

    // The player's session text and its start (button 105).
    std::string BuildLaunchParams() const;
    void StartPlayer();

    // The popups the window owns (null when closed).
    std::unique_ptr<CLobbyPage> m_settingsPage;      // CSettingDlg, window text "SettingDlg"
    std::unique_ptr<CLobbyPage> m_personalPage;      // CPersonalInforDlg
    std::unique_ptr<CLobbyPage> m_signDialog;        // CSignDialog, a child of this window
    std::unique_ptr<CLobbyPage> m_tipMoney;          // CTipMoney
    std::unique_ptr<CLobbyPage> m_upgradePrompt;     // CShengjiDlg
    std::unique_ptr<CLobbyPage> m_goldMicNotice;     // CInforGoldMicDlg
    // The file of a newly chosen head picture, set by the pages before they upload it.
    std::wstring m_chosenHeadPicturePath;

protected:
    int OnCreate(CREATESTRUCTW* create) override;
    BOOL OnInitDialog() override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(int x, int y) override;
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    friend class MainDlgTestAccess;

    // Messages of the network handlers and of the window itself.
    LRESULT OnToneUpload(WPARAM, LPARAM);
    LRESULT OnKickedOff(WPARAM, LPARAM);
    LRESULT OnGoldMicInfo(WPARAM, LPARAM);
    LRESULT OnTrayIcon(WPARAM, LPARAM);
    LRESULT OnTrayNotify(WPARAM, LPARAM);
    LRESULT OnShutdown(WPARAM, LPARAM);
    LRESULT OnUserDataReady(WPARAM, LPARAM);
    LRESULT OnToneState(WPARAM, LPARAM);
    LRESULT OnNetPoor(WPARAM, LPARAM);
    LRESULT OnSignature(WPARAM, LPARAM);
    LRESULT OnHeadIconResult(WPARAM, LPARAM);
    LRESULT OnChargeOrder(WPARAM, LPARAM);
    LRESULT OnDeviceChange(WPARAM, LPARAM);
    LRESULT OnCommandMessage(WPARAM, LPARAM);
    static const kvwin::MessageEntry<CKarvoMobileDlg> kMessages[];

    // Copy-data messages of the player.
    BOOL OnChargeSong(const std::wstring& text);
    BOOL OnChargeRecording(const std::wstring& text);
    void LowerShownFiguresFor(int optType);
    void QueueCharge(const ChargeFeeinParam& request);
    void AskOrderNumber();
    void OnDeviceRecheck();

    // Closing, quitting and logging off.
    void OnClose103();
    void QuitOrLogOff();
    void LogOff();
    void ExitLobby();
    bool AskToCloseRunningPlayer();
    void ClosePopups();

    void RepaintString(int resId);
    void ShowMembershipStrings(bool goldMember);
    void UpdateHover(POINT point);
    RECT HeadPictureHoverRect() const;
    void ShowUpgradePrompt(bool show);

    CKarvoMobileApp* m_app;
    CTrayIcon m_trayIcon;
    LobbyDevices m_devices;
    std::vector<HDEVNOTIFY> m_deviceNotifications;
    std::vector<ChargeFeeinParam> m_chargeQueue;   // oldest first; the oldest waits for its order number
    std::wstring m_shownSignature;

    std::unique_ptr<kvgdi::Font> m_font20;
    std::unique_ptr<kvgdi::Font> m_font12;
    std::unique_ptr<kvgdi::Font> m_font12Second;
    std::unique_ptr<kvgdi::Font> m_font11;
    std::unique_ptr<kvgdi::Font> m_font15;
    kvgdi::StringFormat m_format;

    kvgdi::Bitmap* m_signOn = nullptr;   // the picture store's
    kvgdi::Bitmap* m_signNormal = nullptr;
    kvgdi::Bitmap* m_signLogin = nullptr;
    kvgdi::Bitmap* m_frameOver = nullptr;
    kvgdi::Bitmap* m_frame = nullptr;
    kvgdi::Bitmap* m_market = nullptr;
    kvgdi::Bitmap* m_charge = nullptr;
    kvgdi::Bitmap* m_goldMicN = nullptr;
    kvgdi::Bitmap* m_goldMicNOver = nullptr;
    kvgdi::Bitmap* m_goldMicY = nullptr;
    kvgdi::Bitmap* m_goldMicYOver = nullptr;

    RECT m_headRect{50, 85, 122, 157};
    RECT m_goldMicRect{50, 202, 64, 222};
    int m_overHead = 0;
    int m_overGoldMic = 0;
    bool m_overToneLink = false;
    bool m_overToneTest = false;
};

}  // namespace lobby
