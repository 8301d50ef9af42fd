// The settings page: the playback device, the recording device and the camera from
// drop-down lists, the recording, playback and monitor volumes on sliders, a microphone
// level meter, the recording boost switch (kept in step with the player's tuning
// console), a device test sound and the camera preview. While it is open the engine's
// microphone monitor runs. Confirming applies the devices (and tells a running player),
// the camera, and stores the volumes.
#pragma once

#include <memory>

#include "karvo/components/vol_control.h"
#include "lobbykit/lobby_page.h"
#include "lobbykit/skin_button_karvo.h"
#include "uikit/bitmap_slider.h"

namespace lobby {

class CKarvoMobileDlg;
class DevicePagePart;
enum class DeviceTab;

inline constexpr UINT_PTR TIMER_LEVEL_METER = 1;
inline constexpr UINT kLevelMeterMs = 200;
// The settings page's window text, by which the tuning console finds it.
inline constexpr const wchar_t* kSettingWindowText = L"SettingDlg";
// The tuning console's window text.
inline constexpr const wchar_t* kTuningConsoleTitle = L"TiaoYinTai";

// The engine's monitor volume (0..128) of a recording volume (0..65535).
int EngineMicVolume(int recordingVolume);
// The level meter's position (0..300) of the engine's microphone amplitude.
int LevelMeterPosition(int amplitude);

class CSettingDlg : public CLobbyPage {
public:
    static constexpr int kRecordingSliderId = 1010;
    static constexpr int kPlaybackSliderId = 1011;
    static constexpr int kMonitorSliderId = 1013;
    static constexpr int kLevelMeterId = 1042;

    explicit CSettingDlg(CKarvoMobileDlg& main);
    ~CSettingDlg() override;

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The background of the tab (1 speaker, 2 microphone, 3 camera), reloaded and painted.
    void ShowTab(int tab);

    DeviceTab Tab() const;
    DevicePagePart& Part() { return *m_part; }
    CBitmapSlider& Slider(int id);
    int BoostSupported() const { return m_boostSupported; }
    int BoostOn() const { return m_boostOn; }
    int MonitorVolumeAvailable() const { return m_monitorAvailable; }
    int SavedMonitorMute() const { return m_savedMonitorMute; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(int x, int y) override;
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data) override;
    void OnDestroy() override;

private:
    void SelectTab(DeviceTab tab);
    void OnListChoice(int ownerId, int row);
    void OnSliderMoved(int id, int position);
    void ToggleBoost();
    void RestoreMonitorMute();
    // Confirm's and cancel's device step: the changed devices chosen and sent to the player.
    void ApplyChangedDevices();
    void Confirm();
    void Cancel(bool restoreMute);
    void ShowSliders(DeviceTab tab);
    IMicBoostCtrl* Boost() const { return m_boost; }

    CKarvoMobileDlg& m_main;
    std::unique_ptr<DevicePagePart> m_part;
    CBitmapSlider m_recordingSlider;
    CBitmapSlider m_playbackSlider;
    CBitmapSlider m_monitorSlider;
    CBitmapSlider m_levelMeter;
    CxSkinButtonKarvo m_micInButton;
    CxSkinButtonKarvo m_micOutButton;
    CxSkinButtonKarvo m_videoButton;
    IVolControl* m_volume = nullptr;     // the application's
    IMicBoostCtrl* m_boost = nullptr;    // owned reference, null without a volume object
    int m_tab = 0;
    int m_boostSupported = 0;
    int m_boostOn = 0;
    int m_monitorAvailable = 1;
    LONG m_savedMonitorMute = 0;
    kvgdi::Bitmap* m_monitorLight = nullptr;   // the picture store's
    kvgdi::Bitmap* m_monitorGray = nullptr;
    kvgdi::Bitmap* m_boostTick = nullptr;
};

}  // namespace lobby
