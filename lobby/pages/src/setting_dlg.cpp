// The settings page's window: its opening, its tabs, its lists, sliders and switch, and
// what it draws.
#include "lobby/setting_dlg.h"

#include <algorithm>

#include "device_page_part.h"
#include "karvona/karvona.h"
#include "kvgdi/graphics.h"
#include "kvwin/cursor.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/web_addresses.h"
#include "lobby/window_helpers.h"
#include "lobbykit/lobby_kit.h"
#include "page_layout.h"
#include "uikit/image_res_manager.h"

namespace lobby {
namespace {

// Top of the three volume sliders and the divisor in EngineMicVolume, so a slider at its end gives
// the engine its full 128.
constexpr int kVolumeMax = 65535;
// Shared by the meter's maximum and the clamp in LevelMeterPosition; the two must agree for a full
// bar to mean the top position.
constexpr int kMeterMax = 300;
constexpr int kWarningString = 4000;
constexpr int kHelpString = 4001;
constexpr int kCameraString = 5004;
// How far around the help text its hover repaints.
constexpr int kHelpHoverDx = 40;
constexpr int kHelpHoverDy = 15;

}  // namespace

// Scales 0 to 65535 down to 0 to 128, rounding down: 32768 gives 64. Multiplying first keeps the
// precision, and the largest product, 8388480, still fits an int.
int EngineMicVolume(int recordingVolume) { return recordingVolume * 128 / kVolumeMax; }

// One step of the meter stands for 200 units of amplitude: 10000 gives 50, and 60000 or more stays
// at 300.
int LevelMeterPosition(int amplitude) { return std::clamp(amplitude / 200, 0, kMeterMax); }

CSettingDlg::CSettingDlg(CKarvoMobileDlg& main)
    : CLobbyPage(IDD_SETTING_PAGE, L"CSettingDlg", &main), m_main(main) {
    RegisterPageResources();
    m_part = std::make_unique<DevicePagePart>(*this);
    // The volume object is borrowed from the application and not released here, while the boost
    // interface queried from it is the page's own reference. Either may be null, so each use
    // checks first.
    if (CKarvoMobileApp* app = CKarvoMobileApp::Get()) m_volume = app->Volume();
    if (m_volume != nullptr) m_volume->QueryInterface(IID_IMicBoostCtrl, reinterpret_cast<void**>(&m_boost));
}

CSettingDlg::~CSettingDlg() {
    // The window goes first because OnDestroy still works through m_part; resetting the part
    // earlier would leave the page without it while its window is closing.
    DestroyWindow();
    m_part.reset();
    if (m_boost != nullptr) m_boost->Release();
}

DeviceTab CSettingDlg::Tab() const { return DeviceTab(m_tab); }

// An id that matches none of the named sliders gets the recording slider, so the result is always
// a real control.
CBitmapSlider& CSettingDlg::Slider(int id) {
    switch (id) {
    case kPlaybackSliderId: return m_playbackSlider;
    case kMonitorSliderId: return m_monitorSlider;
    case kLevelMeterId: return m_levelMeter;
    default: return m_recordingSlider;
    }
}

void CSettingDlg::DoDataExchange(kvwin::DataExchange* exchange) {
    CLobbyPage::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kRecordingSliderId, m_recordingSlider);
    kvwin::DDX_Control(exchange, kPlaybackSliderId, m_playbackSlider);
    kvwin::DDX_Control(exchange, kMonitorSliderId, m_monitorSlider);
    kvwin::DDX_Control(exchange, kLevelMeterId, m_levelMeter);
    kvwin::DDX_Control(exchange, 1006, m_micInButton);
    kvwin::DDX_Control(exchange, 1007, m_micOutButton);
    kvwin::DDX_Control(exchange, 1008, m_videoButton);
}

// The page keeps plain pointers to these images and its destructor deletes none of them.
// DrawContent copes with a null one by leaving that picture out.
void CSettingDlg::LoadImages() {
    CImageResManager* store = CImageResManager::GetInstance();
    m_monitorLight = store->GetImage(L"MicPlayBack_Light");
    m_monitorGray = store->GetImage(L"MicPlayBack_Gray");
    m_boostTick = store->GetImage(L"RememberY");
}

BOOL CSettingDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    SetWindowText(L"Karvona");
    KarvoStopWav();
    BecomeLayeredPopup();

    CImageResManager* store = CImageResManager::GetInstance();
    // The level meter is a slider used purely as a display: the mouse is off, and its position
    // comes from OnTimer.
    m_levelMeter.SetChannelImages(store->GetImage(L"VolueBK"), nullptr);
    m_levelMeter.m_fill = store->GetImage(L"VolueFor");
    m_levelMeter.m_fillShown = true;
    m_levelMeter.m_mouseEnabled = false;
    m_levelMeter.m_maximum = kMeterMax;
    m_levelMeter.SetPos(0);

    DevicePagePart::PlaceTabPushButtons(m_micInButton, m_micOutButton, m_videoButton);

    LobbyDevices& devices = m_main.Devices();
    // The lists start from the devices in use now, and the engine gets the same two indexes before
    // capture and playback start, so that the sound begins on the devices the lists show.
    m_part->MakeSoundLists(devices.m_outputMap, devices.m_currentOutputIndex, devices.m_inputMap,
                           devices.m_currentInputIndex);
    KarvoSetAudioID(devices.m_currentOutputIndex);
    KarvoSetAudioInID(devices.m_currentInputIndex);
    MicIn_Start();
    MicOut_Play();
    m_part->MakeCameraList(0);
    SetTimer(TIMER_LEVEL_METER, kLevelMeterMs);

    CKarvoMobileApp* app = CKarvoMobileApp::Get();
    if (m_volume != nullptr && app != nullptr) {
        LONG supported = 0;
        LONG on = 0;
        // The driver's boost state is read into the page and then written back, as on only if the
        // device also supports boost.
        if (m_boost != nullptr) {
            m_boost->IsSupportRecMicBoost(&supported);
            m_boost->GetRecMicBoost(&on);
            m_boostSupported = supported;
            m_boostOn = on;
            m_boost->SetRecMicBoost(m_boostSupported != 0 && m_boostOn != 0 ? 1 : 0);
        }
        ULONG volume = 0;
        // The mixer's volume is the one taken from the system: it overwrites the application's
        // value. The recording and monitor volumes go the other way, from the application to the
        // device.
        m_volume->GetMixerVol(&volume);
        app->m_VOL = int(volume);
        m_volume->SetMixerVol(ULONG(app->m_VOL));
        m_volume->SetRecMicVol(ULONG(app->m_MICRC));
        // A failed call marks monitoring as unavailable, which later selects the gray picture and
        // shows the warning and help texts on the speaker tab.
        if (m_volume->SetPlayMicVol(ULONG(app->m_MIC)) != S_OK) m_monitorAvailable = 0;
    }

    CImageResManager* pictures = CImageResManager::GetInstance();
    for (CBitmapSlider* slider : {&m_recordingSlider, &m_playbackSlider, &m_monitorSlider}) {
        slider->m_maximum = kVolumeMax;
        slider->SetChannelImages(pictures->GetImage(L"SliderBarBK"), nullptr);
        slider->m_fill = pictures->GetImage(L"SliderBarON");
        slider->m_fillShown = true;
        slider->SetThumbImage(pictures->GetImage(L"SliderDot"), pictures->GetImage(L"SliderDot"));
    }
    const int width = kSliderBox.right - kSliderBox.left;
    const int height = kSliderBox.bottom - kSliderBox.top;
    // Recording and playback sliders get the same box, so no more than one of them may be visible;
    // ShowSliders keeps to that on each tab change.
    m_recordingSlider.MoveWindow(kSliderBox.left, kSliderBox.top, width, height);
    m_playbackSlider.MoveWindow(kSliderBox.left, kSliderBox.top, width, height);
    m_monitorSlider.MoveWindow(kSliderBox.left + kMonitorSliderDx, kSliderBox.top + kMonitorSliderDy, width, height);
    // The positions are set after the maximum, and after the mixer's volume was read, so the
    // playback slider starts at the real volume.
    m_recordingSlider.SetPos(app != nullptr ? app->m_MICRC : 0);
    m_playbackSlider.SetPos(app != nullptr ? app->m_VOL : 0);
    m_monitorSlider.SetPos(app != nullptr ? app->m_MIC : 0);
    m_recordingSlider.ShowWindow(SW_SHOW);
    m_playbackSlider.ShowWindow(SW_HIDE);
    m_monitorSlider.ShowWindow(SW_HIDE);

    CentreOnScreen();
    ShowWindow(SW_SHOW);
    m_part->MakeHost();
    // Goes through the button handler so that the page opens on the speaker tab by the same path
    // as a click.
    OnButtonClick(101);
    for (CxSkinButtonKarvo* push : {&m_micInButton, &m_micOutButton, &m_videoButton}) push->ShowWindow(SW_HIDE);
    return TRUE;
}

// Picks the background for the tab; the microphone tab has a second one for devices without boost,
// so m_boostSupported must be current before this runs.
void CSettingDlg::ShowTab(int tab) {
    switch (tab) {
    case 1: m_records.background.imageName = L"SettingBK_Speak"; break;
    case 2: m_records.background.imageName = m_boostSupported != 0 ? L"SettingBK_Mic" : L"SettingBK_Mic_Dis"; break;
    default: m_records.background.imageName = L"SettingBK_Video"; break;
    }
    LoadBackground(0);
    RedrawRect(nullptr);
}

// A saved value of 0 needs no write, because SelectTab had set the mute to 0 itself when it opened
// the microphone tab.
void CSettingDlg::RestoreMonitorMute() {
    if (m_volume != nullptr && m_savedMonitorMute != 0) m_volume->SetPlayMicMute(m_savedMonitorMute);
}

void CSettingDlg::ShowSliders(DeviceTab tab) {
    // The recording and playback sliders share a place: the one going hides first.
    const bool speaker = tab == DeviceTab::Speaker;
    const bool microphone = tab == DeviceTab::Microphone;
    // Playback and monitor belong to the speaker tab, recording and level meter to the microphone
    // tab; the camera tab hides all four.
    for (CBitmapSlider* slider : {&m_playbackSlider, &m_monitorSlider, &m_recordingSlider, &m_levelMeter}) {
        const bool shown = slider == &m_playbackSlider || slider == &m_monitorSlider ? speaker : microphone;
        if (!shown) slider->ShowWindow(SW_HIDE);
    }
    if (speaker) {
        m_playbackSlider.ShowWindow(SW_SHOW);
        m_monitorSlider.ShowWindow(SW_SHOW);
    } else if (microphone) {
        m_recordingSlider.ShowWindow(SW_SHOW);
        m_levelMeter.ShowWindow(SW_SHOW);
    }
    // Posted rather than drawn here, so the repaint comes once the current message has been
    // handled and the controls have changed places.
    PostMessage(UM_REDRAW_SHOWN_CONTROLS);
}

void CSettingDlg::SelectTab(DeviceTab tab) {
    // Done before the early return, so the camera text is put right even when the tab stays the
    // same. If no camera is found on the speaker tab, the nested call below hides the text again
    // and then returns at once.
    if (UIStringDef* camera = FindString(kCameraString)) camera->shown = tab == DeviceTab::Camera ? 1 : 0;
    if (tab == Tab()) return;
    if (tab == DeviceTab::Camera) {
        // m_tab still holds the old tab here. Without a camera the nested call therefore does a
        // full switch from the microphone tab, but has nothing more to do from the speaker tab.
        if (!m_part->RefillCameras(m_main.Devices().m_cameraIndex)) {
            detail::ShowPromptBox(&m_main, L"没发现摄像头");
            ::SetFocus(nullptr);
            SelectTab(DeviceTab::Speaker);
            return;
        }
        m_part->StartPreview(m_main.Devices().m_cameraIndex);
    } else {
        m_part->StopPreview();
    }
    if (tab == DeviceTab::Microphone) {
        if (m_volume != nullptr) {
            // The member's monitor mute is saved before it is lifted for the microphone tab;
            // RestoreMonitorMute puts it back on leaving the tab, and on Confirm or Cancel(true).
            m_volume->GetPlayMicMute(&m_savedMonitorMute);
            m_volume->SetPlayMicMute(0);
        }
        // The meter needs its timer only while the microphone tab is shown; the other tabs stop
        // it.
        SetTimer(TIMER_LEVEL_METER, kLevelMeterMs);
    } else {
        RestoreMonitorMute();
        KillTimer(TIMER_LEVEL_METER);
    }
    m_tab = int(tab);
    const int warning = tab == DeviceTab::Speaker && m_monitorAvailable == 0 ? 1 : 0;
    ShowString(kWarningString, warning);
    ShowString(kHelpString, warning);
    ShowSliders(tab);
    if (kvwin::Wnd* test = GetDlgItem(107)) test->ShowWindow(tab == DeviceTab::Speaker ? SW_SHOW : SW_HIDE);
    m_part->SetTabImages(tab);
    ShowTab(int(tab));
}

// Open lists close before any button acts. Of the two cancel buttons, only 105 asks for the saved
// monitor mute to be restored.
void CSettingDlg::OnButtonClick(int id) {
    m_part->HideLists();
    switch (id) {
    case 101: SelectTab(DeviceTab::Speaker); break;
    case 102: SelectTab(DeviceTab::Microphone); break;
    case 103: SelectTab(DeviceTab::Camera); break;
    case 104: Confirm(); break;
    case 105: Cancel(true); break;
    case 106: Cancel(false); break;
    case 107: {
        // The test sound plays on the row selected in the list, which may not be stored yet;
        // without a list it uses the current device.
        const CMyListDlg* output = m_part->OutputList();
        KarvoPlayWavDev(output != nullptr ? output->m_selectedRow : m_main.Devices().m_currentOutputIndex,
                        ProgramPath(L"\\Data\\DD\\DevSoundTest.wav").c_str(), 1);
        break;
    }
    default: break;
    }
}

// Lists and sliders report here with their id in wParam and the row or position in lParam. Moving
// and moved are handled alike, so a volume follows the thumb during the drag.
LRESULT CSettingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case lobbykit::UM_LIST_SELECTED:
        OnListChoice(int(wParam), int(lParam));
        return 0;
    case UM_SLIDER_MOVED:
    case UM_SLIDER_MOVING:
        OnSliderMoved(int(wParam), int(lParam));
        return 0;
    case UM_REDRAW_SHOWN_CONTROLS:
        RedrawRect(nullptr);
        return 0;
    default: return CLobbyPage::WindowProc(message, wParam, lParam);
    }
}

void CSettingDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_LEVEL_METER) m_levelMeter.SetPos(LevelMeterPosition(GetMicAmplitude()));
    CLobbyPage::OnTimer(id);
}

void CSettingDlg::OnMove(int x, int y) {
    CLobbyPage::OnMove(x, y);
    if (m_part) m_part->FollowPage();
}

// Confirm and Cancel stop the sound too; repeating it here covers a window that is destroyed
// without either.
void CSettingDlg::OnDestroy() {
    KillTimer(TIMER_LEVEL_METER);
    if (m_part) m_part->DestroyAll();
    KarvoSetDeviceError(1);
    MicIn_Stop();
    MicOut_Stop();
    KarvoStopWav();
    CLobbyPage::OnDestroy();
}

void CSettingDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    const LobbyDevices& devices = m_main.Devices();
    // The part is told whether each sound list has any device, so the box can be drawn for an
    // empty one.
    m_part->DrawDeviceBox(*graphics, Tab(), !devices.m_outputMap.empty(), !devices.m_inputMap.empty());
    if (Tab() == DeviceTab::Speaker) {
        if (kvgdi::Bitmap* monitor = m_monitorAvailable != 0 ? m_monitorLight : m_monitorGray) {
            graphics->DrawImage(monitor, kvgdi::Rect(kMonitorPicture.x, kMonitorPicture.y, kMonitorPictureSize.cx,
                                                     kMonitorPictureSize.cy));
        }
    } else if (Tab() == DeviceTab::Microphone && m_boostOn != 0 && m_boostTick != nullptr) {
        graphics->DrawImage(m_boostTick, kvgdi::Rect(kBoostBox.left, kBoostBox.top, kBoostBox.right - kBoostBox.left,
                                                     kBoostBox.bottom - kBoostBox.top));
    }
}

void CSettingDlg::OnMouseMove(UINT flags, POINT point) {
    m_part->SetHover(point);
    const UIStringDef* help = FindString(kHelpString);
    const bool overHelp = help != nullptr && help->shown != 0 && detail::PointInRect(help->rect, point);
    ::SetCursor(::LoadCursor(nullptr, overHelp ? IDC_HAND : IDC_ARROW));
    if (overHelp) {
        // The repaint reaches past the text on all sides: one spanning 100 to 160 across repaints
        // from 60 to 200.
        RECT around{help->rect.left - kHelpHoverDx, help->rect.top - kHelpHoverDy, help->rect.right + kHelpHoverDx,
                    help->rect.bottom + kHelpHoverDy};
        RedrawRect(&around);
    }
    CLobbyPage::OnMouseMove(flags, point);
}

void CSettingDlg::OnLButtonDown(UINT flags, POINT point) {
    if (detail::PointInRect(kDeviceBox, point)) {
        m_part->ToggleList(Tab());
    } else if (detail::PointInRect(kLinkBox, point)) {
        detail::OpenWebPage(kWebShop, true);
    } else if (m_boostSupported != 0 && detail::PointInRect(kBoostBox, point)) {
        ToggleBoost();
    } else {
        m_part->HideLists();
    }
    CLobbyPage::OnLButtonDown(flags, point);
    // The drag starts last, after the click's own action and the base handler, and the whole
    // client area serves as the handle.
    RECT client{};
    GetClientRect(&client);
    if (detail::PointInRect(client, point)) detail::DragWindow(*this, point);
}

}  // namespace lobby
