// The ring tone maker's life: the recording loaded and played in a loop, the marks, the
// letter, the encoding worker and the filing of its MP3.
#include "make_ring_dlg.h"

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "karvo/components/wave.h"
#include "karvo/text_codec.h"
#include "kvwin/dialog.h"
#include "kvwin/message_map.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "recording/upload_manager.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/ocx_manager.h"
#include "uikit/skin_button.h"

namespace {

// The mark, reset, make and cancel ids are repeated as plain numbers in make_ring_keys.cpp, so a
// change here has to be made there too.
constexpr int kRingMarkButton = 107;
constexpr int kRingResetButton = 108;
constexpr int kRingMakeButton = 104;
constexpr int kRingCancelButton = 105;
constexpr int kRingUnusedButton = 106;
// OnTimer adds one to m_playCounter per tick and compares it with seconds, so this has to stay one
// second.
constexpr UINT kRingPlayTickMs = 1000;
constexpr UINT kRingProgressTickMs = 500;
constexpr UINT kRingHandBlinkMs = 200;
constexpr float kRingMarkFontPixels = 15.0f;
constexpr float kRingTimeFontPixels = 24.0f;
constexpr const wchar_t* kRingMakingTitle = L"手机铃声制作中";
// An end marker never reaches the slider's right edge.
constexpr int kRingEndMarkerMargin = 20;

// The slider's 10 by 10 size gives way to the RullRect rectangle in OnInitDialog. The once flag
// lets the constructor call this for each new dialog while the template is registered a single
// time.
void RegisterMakeRingTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        dialog.width = 640;
        dialog.height = 480;
        dialog.controls = {{L"Static", CDlgMakeRing::kSliderId, L"", WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, 0, 0, 10, 10}};
        kvwin::RegisterDialogTemplate(CDlgMakeRing::IDD, std::move(dialog));
    });
}

// The match is case-sensitive and needs a character before the extension: "song.wav" gives "song",
// while "song.WAV" and a bare ".wav" come back whole.
std::wstring WithoutWaveExtension(const std::wstring& name) {
    const std::wstring extension = L".wav";
    if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        return name.substr(0, name.size() - extension.size());
    return name;
}

}  // namespace

CDlgMakeRing::CDlgMakeRing(kvwin::Wnd* parent, CUploadManager& uploads, LetterChoice letterChoice)
    : CListBase(IDD, L"CDlgMakeRing", parent), m_uploads(uploads), m_letterChoice(std::move(letterChoice)) {
    RegisterMakeRingTemplate();
    m_layered = 1;
    const std::wstring family = uikit::GetApplicationFontName();
    m_markFont = std::make_unique<kvgdi::Font>(family.c_str(), kRingMarkFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    m_timeFont = std::make_unique<kvgdi::Font>(family.c_str(), kRingTimeFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
}

CDlgMakeRing::~CDlgMakeRing() {
    // The worker is joined first because Encode uses m_pWave, m_encoder and m_mp3Path, which must
    // outlive it.
    if (m_encoding.Started()) kvwin::JoinServingSends(m_encoding);
    if (m_progress.GetSafeHwnd() != nullptr) m_progress.DestroyWindow();
    if (m_pWave != nullptr) {
        m_pWave->Stop();
        m_pWave->Release();
    }
}

std::wstring CDlgMakeRing::MarkText(int seconds) {
    wchar_t text[32];
    if (seconds < 60) std::swprintf(text, 32, L"%d秒", seconds);
    else std::swprintf(text, 32, L"%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::wstring CDlgMakeRing::PlayText(int seconds) {
    wchar_t text[32];
    if (seconds >= 60) std::swprintf(text, 32, L"%02d:%02d", seconds / 60, seconds % 60);
    else std::swprintf(text, 32, L"00:%02d", seconds);
    return text;
}

void CDlgMakeRing::DoDataExchange(kvwin::DataExchange* exchange) {
    CListBase::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kSliderId, m_slider);
}

// The slider's range comes from m_length, so LoadRecording runs before it is set, and
// LoadRecording in turn needs the wave object. Without that object or a path m_length stays 0, the
// slider runs from 0 to 0 and the mark and make buttons do nothing.
BOOL CDlgMakeRing::OnInitDialog() {
    CListBase::OnInitDialog();
    if (UIStringDef* rull = Records().FindStringByKey(L"RullRect")) {
        rull->shown = 0;
        m_rullRect = rull->rect;
        m_slider.MoveWindow(m_rullRect, FALSE);
    }
    if (UIStringDef* time = FindString(5001)) {
        time->shown = 0;
        m_playTextRect = time->rect;
    }
    if (m_pWave == nullptr) {
        if (const COcxManager* components = COcxManager::GetInstance())
            components->CreateInstance(CLSID_Wave, IID_IWave, reinterpret_cast<void**>(&m_pWave));
    }
    CenterWindow(kvwin::Wnd::FromHandle(kvwin::GetMainWindow()));
    ResetIdleTimer();
    LoadPictures();
    LoadRecording();
    m_slider.m_minimum = 0;
    m_slider.m_maximum = m_length;
    m_slider.SetPos(0);
    if (kvwin::Wnd* mark = GetDlgItem(kRingMarkButton)) mark->SetFocus();
    SetTimer(TIMER_RING_HAND, kRingHandBlinkMs);
    return FALSE;
}

// The dialog keeps plain pointers to the store's bitmaps, and its destructor frees none of them.
void CDlgMakeRing::LoadPictures() {
    const CImageResManager* store = CImageResManager::GetInstance();
    m_slider.SetChannelImages(store->GetImage(L"CutSliderBK"), store->GetImage(L"CutSliderBK"));
    m_slider.m_fill = store->GetImage(L"CutSliderPass");
    m_slider.m_activeFill = m_slider.m_fill;
    m_slider.m_fillShown = true;
    m_slider.SetThumbImage(store->GetImage(L"CutModule"), store->GetImage(L"CutModule"));
    m_plate = store->GetImage(L"PointPlate");
    m_startNormal = store->GetImage(L"StartPointNormal");
    m_startOver = store->GetImage(L"StartPointOver");
    m_startDone = store->GetImage(L"StartPoint_Enable");
    m_stopNormal = store->GetImage(L"StopPointNormal");
    m_stopOver = store->GetImage(L"StopPointOver");
    m_hands[0] = store->GetImage(L"HandTip1");
    m_hands[1] = store->GetImage(L"HandTip2");
    m_hand = m_hands[0];
}

// A path ending in "rec/song.wav" gives the name "song" and an MP3 path ending in "rec/song.mp3",
// beside the recording. The cut starts out as the whole recording.
void CDlgMakeRing::LoadRecording() {
    if (m_pWave == nullptr || m_wavePath.empty()) return;
    const std::filesystem::path path(karvo::WideToUtf8(m_wavePath));
    m_name = WithoutWaveExtension(karvo::Utf8ToWide(path.filename().string()));
    m_mp3Path = WithoutWaveExtension(m_wavePath) + L".mp3";
    BSTR text = m_wavePath.data();
    m_pWave->Load(&text);
    LONG total = 0;
    m_pWave->GetTotalTime(&total);
    m_length = std::max<int>(0, static_cast<int>(total));
    m_start = 0;
    m_end = m_length;
    m_cutLength = m_end - m_start;
    RedrawRect(nullptr);
    PlayCut();
}

// Callers change m_start and m_end first, as they are passed on here. The counter goes to 0 rather
// than m_start, so OnTimer sets it again after this call. Without a wave object neither counter
// nor timer is touched.
void CDlgMakeRing::PlayCut() {
    if (m_pWave == nullptr) return;
    m_pWave->Stop();
    KillTimer(TIMER_RING_PLAY);
    m_pWave->SetEndPlayTime(m_end);
    m_pWave->SetBeginPlayTime(m_start);
    m_pWave->Play();
    m_playCounter = 0;
    SetTimer(TIMER_RING_PLAY, kRingPlayTickMs);
}

void CDlgMakeRing::StopPlaying() {
    if (m_pWave != nullptr) m_pWave->Stop();
    KillTimer(TIMER_RING_PLAY);
}

void CDlgMakeRing::ShowPlayTime() {
    m_playText = PlayText(m_playCounter);
    RedrawRect(&m_playTextRect);
}

RECT CDlgMakeRing::SliderRect() const {
    RECT rect{};
    if (m_slider.GetSafeHwnd() == nullptr) return rect;
    m_slider.GetWindowRect(&rect);
    ScreenToClient(&rect);
    return rect;
}

int CDlgMakeRing::MarkerX(int second) const {
    const RECT slider = SliderRect();
    // A recording under a second has no length to divide by: the marker stands at the start.
    if (m_length <= 0) return slider.left;
    // With the slider from 100 to 500 and a length of 200, second 50 gives 100 + 400 * 50 / 200 =
    // 200. The product is taken in long long so that it can't overflow int.
    return slider.left + static_cast<int>(static_cast<long long>(slider.right - slider.left) * second / m_length);
}

void CDlgMakeRing::SetMarkButtonLook(kvgdi::Bitmap* normal, kvgdi::Bitmap* over) {
    auto* button = dynamic_cast<CxSkinButton*>(GetDlgItem(kRingMarkButton));
    if (button == nullptr) return;
    button->SetImage(normal, CxSkinButton::kNormal);
    button->SetImage(normal, CxSkinButton::kDown);
    button->SetImage(over, CxSkinButton::kOver);
}

// The sound isn't restarted: playback and counter run on, and the wave object just gets the new
// begin time. The end is the full length until MarkEnd sets it. State 1 turns the same button into
// the end mark, hence its new pictures.
void CDlgMakeRing::MarkStart() {
    m_start = m_slider.GetPos();
    m_end = m_length;
    m_markState = 1;
    if (m_pWave != nullptr) m_pWave->SetBeginPlayTime(m_start);
    m_startX = MarkerX(m_start);
    m_startText = MarkText(m_start);
    m_cutLength = m_end - m_start;
    SetMarkButtonLook(m_stopNormal, m_stopOver);
    m_handAtEnd = true;
    RedrawRect(nullptr);
}

// The order of the marks isn't checked here. The callers test it first, OnButtonClick by
// m_playCounter and the Enter key by the slider's position.
void CDlgMakeRing::MarkEnd() {
    m_end = m_slider.GetPos();
    m_markState = 2;
    StopPlaying();
    // The replay begins at the start mark, so the counter does too. Marks at 10 and 25 give a cut
    // length of 15, and OnTimer loops after 15 ticks.
    m_playCounter = m_start;
    if (m_pWave != nullptr) {
        m_pWave->SetEndPlayTime(m_end);
        m_pWave->SetBeginPlayTime(m_start);
        m_pWave->Play();
    }
    SetTimer(TIMER_RING_PLAY, kRingPlayTickMs);
    const RECT slider = SliderRect();
    m_endX = MarkerX(m_end);
    // An end at the last second falls exactly on slider.right: with 500 there the marker goes to
    // 480, while 499 would stay.
    if (m_endX >= slider.right) m_endX = slider.right - kRingEndMarkerMargin;
    m_endText = MarkText(m_end);
    m_cutLength = m_end - m_start;
    if (auto* button = dynamic_cast<CxSkinButton*>(GetDlgItem(kRingMarkButton))) {
        for (int state = CxSkinButton::kNormal; state <= CxSkinButton::kDisabled; ++state) button->SetImage(m_startDone, state);
    }
    m_handAtStart = false;
    m_handAtMaking = true;
    RedrawRect(nullptr);
}

// The marks are put back before PlayCut, which hands them to the wave object. Positions of -1 keep
// DrawContent from drawing the plates.
void CDlgMakeRing::ResetMarks() {
    m_end = m_length;
    m_start = 0;
    m_markState = 0;
    m_startX = -1;
    m_endX = -1;
    PlayCut();
    // PlayCut has set the counter to 0, but without a wave object it keeps its old value, which
    // the clamp holds within the slider's range.
    m_slider.SetPos(std::clamp(m_playCounter, m_slider.m_minimum, m_slider.m_maximum));
    m_cutLength = m_end - m_start;
    SetMarkButtonLook(m_startNormal, m_startOver);
    m_handAtEnd = false;
    m_handAtMaking = false;
    m_handAtStart = true;
    RedrawRect(nullptr);
}

void CDlgMakeRing::OnButtonClick(int id) {
    switch (id) {
        // The button leads from state 0 to 1 to 2 and does nothing in 2. With a start at 12, a
        // click for the end counts from second 13.
        case kRingMarkButton:
            if (m_length <= 0) break;
            if (m_markState == 0) MarkStart();
            else if (m_markState == 1 && m_playCounter > m_start) MarkEnd();
            break;
        case kRingResetButton:
            if (m_markState != 0) ResetMarks();
            break;
        case kRingMakeButton:
            MakeRingTone();
            break;
        case kRingCancelButton:
            OnCancel();
            break;
        case kRingUnusedButton:
        default:
            break;
    }
}

// Asks for the letter with this dialog hidden, then leaves the cut to Encode on the worker.
// OnRingEncoded finishes the job when the worker's message arrives.
void CDlgMakeRing::MakeRingTone() {
    // Without a recording of at least a second there is nothing to cut.
    if (m_pWave == nullptr || m_length <= 0 || m_encoding.Started()) return;
    // Playback has to stop before the worker takes over the wave object.
    StopPlaying();
    ShowWindow(SW_HIDE);
    const int choice = m_letterChoice ? m_letterChoice(m_parentWnd) : -1;
    // 0 gives 'A' and 8 gives 'I'; -1 gives '@', the value m_letter starts with. An empty
    // m_letterChoice counts as no choice.
    m_letter = static_cast<char>('A' + choice);
    if (choice < 0 || choice > 8) {
        // No letter, no ring tone: back to the maker.
        ShowWindow(SW_SHOW);
        PlayCut();
        return;
    }
    SetTimer(TIMER_RING_PROGRESS, kRingProgressTickMs);
    if (m_progress.GetSafeHwnd() == nullptr) {
        m_progress.Create(CMakeWavProg::IDD, m_parentWnd);
        m_progress.ShowWindow(SW_SHOW);
        m_progress.SetTitle(kRingMakingTitle);
        m_progress.SetRange(0, 100);
    }
    // OnSliderMoved may have left the begin time in the middle of the recording, so with no marks
    // both ends are set again.
    if (m_markState == 0) {
        m_pWave->SetBeginPlayTime(0);
        m_pWave->SetEndPlayTime(m_length);
    }
    // If the worker can't start, no UM_RING_ENCODED will come to end the dialog, so it is ended
    // here.
    if (!m_encoding.Start([this] { Encode(); })) {
        KillTimer(TIMER_RING_PROGRESS);
        m_progress.DestroyWindow();
        EndDialog(IDCANCEL);
    }
}

// On the worker: the window thread keeps off the wave object meanwhile.
void CDlgMakeRing::Encode() {
    // The result stays false unless there is sound to encode and the encoder reports success. The
    // message is posted either way, since OnRingEncoded is what ends the dialog.
    BYTE* pcm = nullptr;
    int length = 0;
    int sampleRate = 0;
    bool made = false;
    if (m_pWave->GetPCMBuffer(&pcm, &length, &sampleRate) == S_OK && pcm != nullptr && length > 0 && sampleRate > 0)
        made = m_encoder.EncodeBuffer(pcm, static_cast<uint32_t>(length), static_cast<uint32_t>(sampleRate),
                                      karvo::WideToUtf8(m_mp3Path));
    ::PostMessage(GetSafeHwnd(), UM_RING_ENCODED, made ? 1 : 0, 0);
}

LRESULT CDlgMakeRing::OnRingEncoded(WPARAM wParam, LPARAM) {
    // The worker posts its message as its last step and may still be returning, so it is joined
    // before the dialog ends.
    kvwin::JoinServingSends(m_encoding);
    KillTimer(TIMER_RING_PROGRESS);
    if (m_progress.GetSafeHwnd() != nullptr) m_progress.DestroyWindow();
    // A failed encoding (or a missing encoder) leaves a partial MP3 that is no ring tone.
    const bool filed = wParam == 1 && m_uploads.AddRingTone(m_letter, m_name, m_mp3Path, m_cutLength);
    // When the encoding worked but the filing failed, the MP3 stays. The error_code form reports a
    // failed removal without throwing.
    if (wParam != 1) {
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(karvo::WideToUtf8(m_mp3Path)), error);
    }
    EndDialog(filed ? IDOK : IDCANCEL);
    return 0;
}

// Doesn't close the dialog: it presses the control that has the focus, if that is visible and
// enabled. WindowProc sends the make button's command here too.
void CDlgMakeRing::OnOK() {
    const HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsWindowVisible(focus) && ::IsWindowEnabled(focus)) OnButtonClick(::GetDlgCtrlID(focus));
}

void CDlgMakeRing::OnCancel() {
    StopPlaying();
    if (m_pStack != nullptr) {
        m_pStack->PopTop();
        m_pStack->ShowTop();
    }
    EndDialog(IDCANCEL);
}

void CDlgMakeRing::OnTimer(UINT_PTR id) {
    switch (id) {
        case TIMER_RING_PLAY:
            ++m_playCounter;
            if (!m_slider.IsDragging()) m_slider.SetPos(m_playCounter);
            ShowPlayTime();
            // With marks at 10 and 25, the tick that reaches 25 starts the cut again. The counter
            // is set after PlayCut because PlayCut zeroes it.
            if (m_playCounter >= m_end || m_playCounter >= m_length) {
                KillTimer(TIMER_RING_PLAY);
                PlayCut();
                m_playCounter = m_start;
            }
            break;
        case TIMER_RING_HAND:
            m_hand = m_hand == m_hands[0] ? m_hands[1] : m_hands[0];
            RedrawRect(nullptr);
            break;
        case TIMER_RING_PROGRESS:
            // Percent is read on the window thread while Encode runs on the worker, so the encoder
            // has to allow that.
            m_progress.SetPos(m_encoder.Percent());
            break;
        default:
            CListBase::OnTimer(id);
            break;
    }
}

LRESULT CDlgMakeRing::OnSliderMoved(WPARAM wParam, LPARAM lParam) {
    if (static_cast<int>(wParam) != kSliderId) return 0;
    const int position = static_cast<int>(lParam);
    // Only a place inside the cut moves the playback.
    if (position < m_start || position > m_end) return 0;
    // The wave object's begin time moves but m_start stays. In a cut from 10 to 25, a move to 18
    // plays 18 to 25, then OnTimer calls PlayCut and the loop is back at 10.
    m_playCounter = position;
    StopPlaying();
    m_slider.SetPos(position);
    ShowPlayTime();
    if (m_pWave != nullptr) {
        m_pWave->SetBeginPlayTime(position);
        m_pWave->Play();
    }
    SetTimer(TIMER_RING_PLAY, kRingPlayTickMs);
    return 0;
}

LRESULT CDlgMakeRing::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        const UINT command = LOWORD(wParam);
        if (command == kRingMakeButton || command == kCmdPressFocused) {
            OnOK();
            return 0;
        }
        if (command == kRingCancelButton || command == kCmdBackspace || command == kCmdEscape) {
            OnCancel();
            return 0;
        }
    }
    static const kvwin::MessageEntry<CDlgMakeRing> kMessages[] = {
        {UM_SLIDER_MOVED, &CDlgMakeRing::OnSliderMoved},
        {UM_SLIDER_MOVING, &CDlgMakeRing::OnSliderMoving},
        {UM_RING_ENCODED, &CDlgMakeRing::OnRingEncoded},
    };
    return kvwin::RouteMessage<CListBase>(this, kMessages, message, wParam, lParam);
}
