// The audition's life: the sliders over their definition rectangles, the engine's mixed
// playback and the video preview kept in step, the echo presets, the member's rights,
// and its end.
#include "record_audition.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "karvo/copydata_protocol.h"
#include "karvo/media/graph_interfaces.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/dialog.h"
#include "kvwin/msgbox.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"
#include "player/audio_config.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/lobby_messages.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "singing/media_play_dlg.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"

namespace {

// These are control ids. The rectangles for the first three come from the definition's elements
// 307, 306 and 305, while the position slider's element has the same number as its control.
constexpr int kVoiceSlider = 207;
constexpr int kMusicSlider = 206;
constexpr int kDelaySlider = 205;
constexpr int kPositionSlider = 204;
constexpr int kFirstRadio = 1067;
constexpr int kLastRadio = 1072;
constexpr int kGainLimit = 200;
constexpr int kGainStep = 10;
constexpr int kDelayLimit = 500;
constexpr int kDelayStep = 50;
// The mix plays at unity gain for both until the member changes them; the sliders show it.
constexpr int kUnityGain = 100;
constexpr UINT kTickMs = 1000;
// DirectShow counts time in units of 100 nanoseconds: 10,000,000 make a second and 100,000 a
// hundredth of one.
constexpr LONGLONG k100nsPerSecond = 10'000'000;
constexpr LONGLONG k100nsPerCentisecond = 100'000;
constexpr int kRightsButton = 200;
constexpr int kSaveButton = 201;
constexpr int kScoreButton = 203;
constexpr int kRingToneButton = 210;
constexpr size_t kUploadRight = 1;   // the second of the lobby's four rights

void RegisterAuditionTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        dialog.width = 800;
        dialog.height = 600;
        // SS_NOTIFY is needed because a static control without it lets mouse input pass through to
        // its parent. The sizes are provisional; OnInitDialog moves each slider to its element's
        // rectangle.
        for (int id : {kVoiceSlider, kMusicSlider, kDelaySlider, kPositionSlider})
            dialog.controls.push_back({L"Static", static_cast<UINT>(id), L"", WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, 0, 0, 10, 10});
        for (int id = kFirstRadio; id <= kLastRadio; ++id)
            dialog.controls.push_back({L"Button", static_cast<UINT>(id), L"", BS_AUTORADIOBUTTON, 0, 0, 10, 10});
        kvwin::RegisterDialogTemplate(CRecordAudition::IDD, std::move(dialog));
    });
}

void SetSliderPictures(CBitmapSlider& slider, const wchar_t* channel, const wchar_t* activeChannel, const wchar_t* thumb,
                       const wchar_t* activeThumb) {
    const CImageResManager* store = CImageResManager::GetInstance();
    slider.SetChannelImages(store->GetImage(channel), store->GetImage(activeChannel));
    slider.SetThumbImage(store->GetImage(activeThumb), store->GetImage(thumb));
}

}  // namespace

// The video path may be empty or name no file; ShowPreview then leaves the audition without a
// picture. m_open must report whether the page was opened, as the click handling swaps the buttons
// on its answer.
CRecordAudition::CRecordAudition(const std::wstring& videoPath, kvwin::Wnd* parent)
    : CListBase(IDD, L"CRecordAudition", parent), m_videoPath(videoPath) {
    RegisterAuditionTemplate();
    m_layered = 1;
    m_open = [](const std::wstring& address) { return kvwin::OpenWebAddress(address.c_str()); };
}

CRecordAudition::~CRecordAudition() { ClosePreview(); }

void CRecordAudition::DoDataExchange(kvwin::DataExchange* exchange) {
    CListBase::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kVoiceSlider, m_voice);
    kvwin::DDX_Control(exchange, kMusicSlider, m_music);
    kvwin::DDX_Control(exchange, kDelaySlider, m_delay);
    kvwin::DDX_Control(exchange, kPositionSlider, m_position);
}

// The order of the steps matters. The preset and the sliders are set up before the mix starts, the
// dialog is moved to its place before the preview is laid over it, and the timer starts once the
// position slider has its real range.
BOOL CRecordAudition::OnInitDialog() {
    CListBase::OnInitDialog();
    // Known by its window name, as the player's pages are.
    SetWindowText(WindowName().c_str());
    const std::pair<CBitmapSlider*, int> places[] = {{&m_voice, 307}, {&m_music, 306}, {&m_delay, 305}, {&m_position, 204}};
    for (const auto& [slider, element] : places)
        if (UIStringDef* area = FindString(element)) slider->MoveWindow(area->rect, FALSE);
    for (int id = kFirstRadio; id <= kLastRadio; ++id)
        if (kvwin::Wnd* radio = GetDlgItem(id)) radio->ShowWindow(SW_HIDE);

    if (m_pConfig != nullptr) {
        const EffectPreset* current = m_pConfig->CurrentPreset();
        const std::vector<EffectPreset>& presets = m_pConfig->Presets();
        // The first preset stands when the configuration has no current one or its EffectID is not
        // in the list. Presets are matched by EffectID, and the first match wins.
        m_preset = 0;
        for (size_t i = 0; current != nullptr && i < presets.size(); ++i) {
            if (presets[i].EffectID == current->EffectID) {
                m_preset = static_cast<int>(i);
                break;
            }
        }
    }
    ApplyEffectPreset();
    SetUpSliders();

    unsigned row = 1;
    // Puts 101 and the voice, music and delay sliders in column 1, rows 1 to 4. The position
    // slider is not entered here.
    for (const int id : {101, kVoiceSlider, kMusicSlider, kDelaySlider}) m_focus.SetCell(row++, 1, id);
    m_focusId = kSaveButton;
    m_highlightId = kSaveButton;
    // The preset, the song and the account are drawn by the dialog itself.
    for (int own : {300, 5013, 5014})
        if (UIStringDef* text = FindString(own)) text->shown = 0;
    // The element only lends its rectangle, in client coordinates, to the preview window. It is
    // kept because PlacePreview needs it again after every move.
    if (UIStringDef* preview = FindString(5012)) {
        preview->shown = 0;
        m_previewRect = preview->rect;
    }
    for (int hidden : {kScoreButton, kRightsButton})
        if (kvwin::Wnd* button = GetDlgItem(hidden)) button->ShowWindow(SW_HIDE);
    const CKarvonaPlayerApp* app = GetPlayerApp();
    if (app != nullptr && app->m_accountState.goldMic != 0) {
        ShowString(5016, 0);
        ShowString(5017, 0);
        ShowString(5018, 1);
    }
    AskRights();
    PlaceOverMainDialog();

    ShowPreview();
    // The picture is started just before the sound, so the two begin close together.
    if (m_preview && m_preview->m_pMediaControl) m_preview->m_pMediaControl->Run();
    // RecMixPlay starts the mix and its result serves as the length in seconds. A negative result
    // becomes 0, which keeps the slider's maximum from falling below its minimum, as the clamp in
    // OnTimer requires.
    m_length = std::max(0, RecMixPlay());
    m_position.m_minimum = 0;
    m_position.m_maximum = m_length;
    m_position.SetPos(0);
    SetTimer(TIMER_AUDITION_TICK, kTickMs);
    // Shown without being activated, so the keyboard stays with the audition.
    if (m_preview) m_preview->ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

void CRecordAudition::SetUpSliders() {
    for (CBitmapSlider* gain : {&m_voice, &m_music}) {
        gain->m_minimum = 0;
        // The range runs from silence at 0 to twice unity gain at 200.
        gain->m_maximum = kGainLimit;
        gain->SetPos(kUnityGain);
    }
    m_delay.m_minimum = -kDelayLimit;
    m_delay.m_maximum = kDelayLimit;
    m_delay.m_lineStep = kDelayStep;
    const CKarvonaPlayerApp* app = GetPlayerApp();
    const int remembered = app != nullptr ? const_cast<CKarvonaPlayerApp*>(app)->MicDelaySetting() : 0;
    // A remembered delay outside the range is dropped, not cut: 620 gives 0, not 500.
    m_delay.SetPos(remembered >= -kDelayLimit && remembered <= kDelayLimit ? remembered : 0);
    m_position.m_minimum = 0;
    // The length is not known yet, so the range stays empty until OnInitDialog has started the
    // mix.
    m_position.m_maximum = 0;
    m_position.SetPos(0);
    // The engine is told the starting gains explicitly, so that it agrees with what the sliders
    // show.
    SetMixVoiceGain(kUnityGain);
    SetMixMusicGain(kUnityGain);
    SetSliderPictures(m_voice, L"MicAndMelodyBK", L"ActiveBK", L"SliderBar", L"SliderBar_Active");
    SetSliderPictures(m_music, L"MicAndMelodyBK", L"ActiveBK", L"SliderBar", L"SliderBar_Active");
    SetSliderPictures(m_delay, L"SCALE_BAR_NORMAL", L"SCALE_BAR_SELECTED", L"BUTTON_Thumb_NORMAL", L"BUTTON_Thumb_ACTIVED");
    SetSliderPictures(m_position, L"PLAY_PRO_NORMAL", L"PLAY_PRO_ACTIVED", L"PLAY_Thumb_NORMAL", L"PLAY_Thumb_ACTIVED");
}

// Save waits for the lobby's answer when the main dialog does not hold the right yet.
void CRecordAudition::AskRights() {
    CKarvonaPlayerDlg* main = GetMainDialog();
    // Without a main dialog the right counts as not held: save is disabled and no request goes
    // out.
    const bool held = main != nullptr && main->m_accountFlags[kUploadRight] != 0;
    if (kvwin::Wnd* save = GetDlgItem(kSaveButton)) save->EnableWindow(held ? TRUE : FALSE);
    if (held || main == nullptr) return;
    // Set before the request is sent, so that it is in place when an answer comes. Button 200
    // sends the same code with 2 here.
    main->m_nChargeRequest = 1;
    player::SendCodeToLobby(karvo::copydata::COPYDATA_STATE_FLAGS);
}

void CRecordAudition::PlaceOverMainDialog() {
    const uikit::KitHost& host = uikit::GetKitHost();
    if (host.mainDialog == nullptr || host.mainDialog->GetSafeHwnd() == nullptr) return;
    RECT mainClient{};
    host.mainDialog->GetClientRect(&mainClient);
    const UIBackgroundDef& record = BackgroundRecord();
    // Centred across the main dialog's client area, whose left is 0: a width of 1024 and a record
    // 800 wide give 112 from the content's origin. The top is taken from the record as it stands.
    MoveWindow(host.contentOrigin.x + (mainClient.right - record.width) / 2, host.contentOrigin.y + record.top, record.width,
               record.height, TRUE);
}

void CRecordAudition::ShowPreview() {
    if (m_videoPath.empty() || !std::filesystem::exists(std::filesystem::path(karvo::WideToUtf8(m_videoPath)))) return;
    const CKarvonaPlayerApp* app = GetPlayerApp();
    m_preview = std::make_unique<CMediaPlayDlg>(this, app != nullptr ? app->GetFontName() : uikit::GetApplicationFontName());
    // The lyric path is handed over before the window is created and the file is played.
    m_preview->SetLyricFile(m_lyricPath);
    if (!m_preview->Create(CMediaPlayDlg::IDD, this)) {
        // Dropped at once when the window could not be made, so the other methods find no preview
        // instead of one without a window.
        m_preview.reset();
        return;
    }
    // Kept hidden while it is placed and loaded; OnInitDialog shows it as its last step.
    m_preview->ShowWindow(SW_HIDE);
    PlacePreview();
    m_preview->PlayFile(m_videoPath);
}

void CRecordAudition::PlacePreview() {
    // A move of the dialog can come before the preview exists or after it is gone.
    if (!m_preview || m_preview->GetSafeHwnd() == nullptr) return;
    // ClientToScreen converts in place, so it works on a copy and m_previewRect stays in client
    // coordinates for the next move.
    RECT screen = m_previewRect;
    ClientToScreen(&screen);
    m_preview->MoveWindow(screen, TRUE);
}

// Can be called repeatedly: End, OnDestroy and the destructor all do, and the calls after the
// first find nothing to close. The window is destroyed before the object that owns it.
void CRecordAudition::ClosePreview() {
    if (!m_preview) return;
    if (m_preview->GetSafeHwnd() != nullptr) m_preview->DestroyWindow();
    m_preview.reset();
}

void CRecordAudition::SeekPreview(LONGLONG position100ns) {
    if (!m_preview || m_preview->m_pMediaSeeking == nullptr) return;
    // SetPositions takes a pointer to a value it may write to, hence the local copy. The stop
    // position is left alone.
    LONGLONG position = position100ns;
    m_preview->m_pMediaSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

void CRecordAudition::OnMove(int x, int y) {
    CListBase::OnMove(x, y);
    // The preview is placed in screen coordinates, so it has to be moved along with the dialog.
    PlacePreview();
}

void CRecordAudition::OnDestroy() {
    ClosePreview();
    CListBase::OnDestroy();
}

void CRecordAudition::OnSetFocus(HWND lostFocus) {
    CListBase::OnSetFocus(lostFocus);
    // When the dialog itself receives the keyboard focus, it passes it on to the control last
    // chosen by MoveFocus.
    if (kvwin::Wnd* control = GetDlgItem(m_focus.GetFocusId())) control->SetFocus();
}

void CRecordAudition::ApplyEffectPreset() {
    if (m_pConfig == nullptr) return;
    const int count = static_cast<int>(m_pConfig->Presets().size());
    if (count == 0) return;
    // The arrows step the index without checking it, and it wraps here: with five presets, -1
    // becomes 4 and 5 becomes 0. An empty list has already returned, so the index is valid from
    // here on.
    if (m_preset < 0) m_preset = count - 1;
    if (m_preset >= count) m_preset = 0;
    const EffectPreset& preset = m_pConfig->Presets()[static_cast<size_t>(m_preset)];
    MicSetRoomMode(preset.EffectID);
    MicSetEchoLevel(preset.ECHO);
    MicSetEchoDeep(preset.Depth);
    if (UIStringDef* name = FindString(300)) {
        name->text = preset.Txt;
        // Repainted only when there is a window to paint; the text itself is stored either way.
        if (GetSafeHwnd() != nullptr) RedrawRect(&name->rect);
    }
}

void CRecordAudition::RestoreConfigPreset() {
    if (m_pConfig == nullptr) return;
    const EffectPreset* current = m_pConfig->CurrentPreset();
    if (current == nullptr) return;
    MicSetRoomMode(current->EffectID);
    // Puts the engine back on the configured preset after others were tried. The echo level and
    // depth are sent for a bUser preset; for the rest the room mode alone is set.
    if (current->bUser) {
        MicSetEchoLevel(current->ECHO);
        MicSetEchoDeep(current->Depth);
    }
}

void CRecordAudition::End(int result) {
    // The timer goes first so that no tick asks for the play time of a stopped mix or seeks a
    // closed preview.
    KillTimer(TIMER_AUDITION_TICK);
    RecMixStop();
    ClosePreview();
    // Saving and the ring tone leave the preset chosen here in the engine; discarding alone puts
    // the configured one back.
    if (result == kResultDiscard) RestoreConfigPreset();
    // EndDialog tells apart only discarding from the rest, so m_result carries whether it was save
    // or ring tone.
    m_result = result;
    EndDialog(result == kResultDiscard ? IDCANCEL : IDOK);
}

void CRecordAudition::ShowScoreDetail() {
    player::ScoreResult scores;
    // The result passed on points into this buffer, which outlives the call because it is static.
    // It is cleared first so that nothing from an earlier call remains, and the next call on the
    // same thread overwrites it.
    static thread_local char summary[28];
    std::fill(std::begin(summary), std::end(summary), 0);
    const void* records = nullptr;
    scores.recordCount = KarvoGetScoreRecords(&records, summary);
    scores.records = records;
    scores.summary = summary;
    scores.highNote = GetMidiTopNote(1);
    scores.lowNote = GetMidiTopNote(-1);
    player::TheSingingView().RunScoreDetail(this, scores);
}

void CRecordAudition::OnTimer(UINT_PTR id) {
    if (id != TIMER_AUDITION_TICK) {
        CListBase::OnTimer(id);
        return;
    }
    // Whole seconds, the unit of the position slider. Below 1 the finer count is used for the
    // picture: 37 hundredths become 3,700,000 units of 100 nanoseconds.
    const int played = GetRecMixPlayTime();
    m_position.SetPos(std::clamp(played, m_position.m_minimum, m_position.m_maximum));
    // At the start (also after the playback wrapped) the picture joins the sound.
    if (played < 1) SeekPreview(static_cast<LONGLONG>(GetRecMixPlayTime100()) * k100nsPerCentisecond);
}

LRESULT CRecordAudition::OnSliderMessage(WPARAM wParam, LPARAM lParam) {
    const int position = static_cast<int>(lParam);
    switch (static_cast<int>(wParam)) {
        case kPositionSlider:
            // The timer is stopped during the jump and started anew, so the next tick comes a full
            // interval after it and does not pull the slider back to the old place.
            KillTimer(TIMER_AUDITION_TICK);
            // The slider counts seconds and the mix takes tenths: position 12 goes to the mix as
            // 120 and to the preview as 120,000,000 units.
            MixPlayGoToTime(position * 10);
            SeekPreview(position * k100nsPerSecond);
            SetTimer(TIMER_AUDITION_TICK, kTickMs);
            break;
        case kDelaySlider:
            // Stored in the application as well as sent to the engine, so that SetUpSliders finds
            // it at the next audition.
            if (CKarvonaPlayerApp* app = GetPlayerApp()) app->MicDelaySetting() = m_delay.GetPos();
            SetMixMicDelay(m_delay.GetPos());
            break;
        case kMusicSlider:
            SetMixMusicGain(m_music.GetPos());
            break;
        case kVoiceSlider:
            SetMixVoiceGain(m_voice.GetPos());
            break;
        default:
            break;
    }
    return 0;
}

LRESULT CRecordAudition::OnBalanceState(WPARAM wParam, LPARAM) {
    // Only the value 1 enables save; any other answer disables it, even if it was enabled before.
    if (kvwin::Wnd* save = GetDlgItem(kSaveButton)) save->EnableWindow(wParam == 1 ? TRUE : FALSE);
    return 0;
}

LRESULT CRecordAudition::OnBalanceState2(WPARAM wParam, LPARAM) {
    // A value of 1 acts as a click on save and so ends the audition; any other value shows that
    // the balance is too low and a recharge is needed.
    if (wParam == 1) OnButtonClick(kSaveButton);
    else ::AfxMessageBox(L"当前余额不足，请点击充值", MB_OK);
    return 0;
}

// Steps by 10 and stops at the ends: 195 goes up to 200, and 5 goes down to 0. The gain sent to
// the engine is read back from the slider, so the two agree.
void CRecordAudition::StepGain(CBitmapSlider& slider, int direction, int (*apply)(int)) {
    int value = slider.GetPos();
    if (direction < 0) value = value <= kGainStep ? 0 : value - kGainStep;
    else value = value >= kGainLimit - kGainStep ? kGainLimit : value + kGainStep;
    slider.SetPos(value);
    apply(slider.GetPos());
}

void CRecordAudition::StepDelay(int direction) {
    // Cut to the limits after the step: 480 up by 50 gives 500, not 530.
    const int value = std::clamp(m_delay.GetPos() + direction * kDelayStep, -kDelayLimit, kDelayLimit);
    m_delay.SetPos(value);
    if (CKarvonaPlayerApp* app = GetPlayerApp()) app->MicDelaySetting() = value;
    SetMixMicDelay(value);
}

void CRecordAudition::OnButtonClick(int id) {
    switch (id) {
        case 101:
        // Discards the audition; Escape arrives here too, as button 202.
        case 202: End(kResultDiscard); break;
        case kSaveButton: End(kResultSave); break;
        case kRingToneButton: End(kResultRingTone); break;
        case 107: StepGain(m_voice, -1, &SetMixVoiceGain); break;
        case 108: StepGain(m_voice, 1, &SetMixVoiceGain); break;
        case 109: StepGain(m_music, -1, &SetMixMusicGain); break;
        case 110: StepGain(m_music, 1, &SetMixMusicGain); break;
        case 111: StepDelay(-1); break;
        case 112: StepDelay(1); break;
        case 208:
            // May leave the index at -1, which ApplyEffectPreset turns into the last preset;
            // stepping past the end in the case below wraps to the first in the same way.
            --m_preset;
            ApplyEffectPreset();
            break;
        case 209:
            ++m_preset;
            ApplyEffectPreset();
            break;
        case kScoreButton: ShowScoreDetail(); break;
        case kRightsButton:
            if (CKarvonaPlayerDlg* main = GetMainDialog()) {
                // Asks the lobby the same question as AskRights, but with 2 in place of 1. Without
                // a main dialog the click does nothing.
                main->m_nChargeRequest = 2;
                player::SendCodeToLobby(karvo::copydata::COPYDATA_STATE_FLAGS);
            }
            break;
        default: break;
    }
}
