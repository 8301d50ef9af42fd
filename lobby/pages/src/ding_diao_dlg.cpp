// The voice key test's window: its steps, buttons and keys, the bars it draws, the result.
#include "lobby/ding_diao_dlg.h"

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <filesystem>

#include "karvo/prompt/key_test_prompts.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "karvonet/main_interface.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/metrics.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/tone_names.h"
#include "lobby/window_helpers.h"
#include "uikit/flash_window.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

constexpr kvgdi::ARGB kResultColor = 0xFE93FFFF;
constexpr float kResultPixels = 20.0f;
constexpr kvgdi::REAL kResultX = 180;
constexpr kvgdi::REAL kResultY = 100;
// The virtual key code of a keyboard's browser Back key; PreTranslateMessage treats it like
// Escape.
constexpr UINT kBrowserBack = 166;
// The distance between the left edges of two neighbouring bars, in window pixels; it is not passed
// through Scaled.
constexpr int kBarStep = 20;
constexpr int kIntroWidth = 496;
constexpr int kIntroHeight = 245;
constexpr int kIntroBelowTop = 30;
constexpr const wchar_t* kIntroMovie = L"\\Data\\DD\\ddjianjie.swf";

// Every button and text a step may show; ShowStep hides them all first.
constexpr int kStepButtons[] = {101, 120, 121, 130, 131, 142, 143, 144, 145, 146,
                                150, 151, 152, 153, 154, 155, 156, 157, 158, 159};
constexpr int kStepStrings[] = {5000, 5020, 5021, 5030, 5031, 5040, 5041, 5042, 5043,
                                5044, 5045, 5046, 5047, 5048, 5050};

// Cuts the fraction off instead of rounding: at a scale of 1.25, 7 would become 8.75 and then 8.
int Scaled(int value) { return static_cast<int>(value * CDingDiaoDlg::kPictureScale); }

std::string Utf8Path(const wchar_t* relative) { return karvo::WideToUtf8(ProgramPath(relative)); }

}  // namespace

// Takes the sex as the lobby's tone state codes it, 1 for male and otherwise female, not as m_sex
// does with 1 and 0. With 2 and 440 the text names the female level and ends in "(440Hz)".
std::wstring KeyTestResultText(int toneSex, int level, int hertz) {
    wchar_t text[96];
    std::swprintf(text, std::size(text), toneSex == 1 ? L"定调结果是:   男%ls(%dHz)" : L"定调结果是:   女%ls(%dHz)",
                  ToneLevelName(level), hertz);
    return text;
}

CDingDiaoDlg::CDingDiaoDlg(kvwin::Wnd* parent, CKarvoMobileDlg& main)
    : CLobbyPage(IDD_DING_DIAO, L"CDingDiaoDlg", parent), m_main(main), m_resultBrush(kvgdi::Color(kResultColor)) {
    // Has to come first: the loops below rewrite the loaded records in place. They run once for
    // each object; a second pass would scale the page twice.
    RegisterPageResources();
    // The definition is written in the player's coordinates.
    UIBackgroundDef& window = m_records.background;
    window.left = Scaled(window.left);
    window.top = Scaled(window.top);
    window.width = Scaled(window.width);
    window.height = Scaled(window.height);
    for (auto& button : m_records.buttons) {
        button->left = Scaled(button->left);
        button->top = Scaled(button->top);
        button->right = Scaled(button->right);
        button->bottom = Scaled(button->bottom);
        button->width = Scaled(button->width);
        button->height = Scaled(button->height);
        // Built from the scaled width, not from the scaled right edge, as the two can differ by a
        // pixel. At a scale of 1.25, left 10, right 25 and width 15 become 12, 31 and 18, and the
        // rectangle ends at 30.
        button->rect = RECT{button->left, button->top, button->left + button->width, button->top + button->height};
    }
    for (UIControlDef& control : m_records.controls) {
        control.rect = RECT{Scaled(control.rect.left), Scaled(control.rect.top), Scaled(control.rect.right),
                            Scaled(control.rect.bottom)};
    }
    for (auto& [key, string] : m_records.strings) {
        string->rect = RECT{Scaled(string->rect.left), Scaled(string->rect.top), Scaled(string->rect.right),
                            Scaled(string->rect.bottom)};
        // The font shrinks or grows with its rectangle, so the text keeps its proportion to it.
        string->fontSize = Scaled(string->fontSize);
    }
    m_resultFont = detail::PixelFont(detail::ApplicationFamily(), kResultPixels);
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
    m_format.SetFormatFlags(kvgdi::StringFormatFlagsNoWrap);
}

CDingDiaoDlg::~CDingDiaoDlg() {
    // Done here and not left to a base destructor, since by then this class's OnDestroy could no
    // longer be reached. The prompts are stopped after it because OnDestroy still uses them.
    DestroyWindow();
    m_prompts.Stop();
}

// Fetches the nine bar pictures PP0 to PP8. Step 4 draws from all of them, step 5 only the last;
// DrawContent skips a picture that is null.
void CDingDiaoDlg::LoadImages() {
    CImageResManager* store = CImageResManager::GetInstance();
    for (int index = 0; index < 9; ++index) m_bars[std::size_t(index)] = store->GetImage(L"DingDiao\\PP" + std::to_wstring(index));
}

BOOL CDingDiaoDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    m_step = 1;
    ShowStep();
    if (kvwin::Wnd* start = GetDlgItem(101)) start->SetFocus();
    CentreOnScreen();
    if (CKarvoMobileApp* app = CKarvoMobileApp::Get(); app != nullptr && app->Services().main != nullptr) {
        app->Services().main->GetLocalIP(1);
    }
    // FALSE tells Windows that the focus was already set here, so it doesn't move it to the first
    // control.
    return FALSE;
}

void CDingDiaoDlg::StartPrompt(int code) { karvo::prompt::PlayKeyTestPrompt(m_prompts, karvo::WideToUtf8(GetExeFolder()), code); }
// The button handlers call this before they change the step, because ShowStep starts the prompts
// of the new one.
void CDingDiaoDlg::StopPrompt() { m_prompts.PlaySound(nullptr, karvo::prompt::SND_ASYNC | karvo::prompt::SND_NODEFAULT); }
void CDingDiaoDlg::PurgePrompts() { m_prompts.PlaySound(nullptr, karvo::prompt::SND_PURGE); }

// Brings the window in line with m_step: everything is hidden, then the step's own buttons, texts,
// prompts and timers are started. Entering a step therefore has effects beyond the picture, such
// as the recording in step 5 and the stored result in step 6. Without a loaded definition it does
// nothing.
void CDingDiaoDlg::ShowStep() {
    if (m_records.buttons.empty() && m_records.strings.empty()) return;
    DestroyIntro();
    for (int id : kStepButtons) {
        if (kvwin::Wnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
    }
    for (int id : kStepStrings) ShowString(id, 0);
    auto show = [this](std::initializer_list<int> buttons, std::initializer_list<int> strings) {
        for (int id : buttons) {
            if (kvwin::Wnd* button = GetDlgItem(id)) button->ShowWindow(SW_SHOW);
        }
        for (int id : strings) ShowString(id, 1);
    };
    switch (m_step) {
    case 1:
        // Sent, not posted, so the intro window is made before the step's button and text are
        // shown.
        SendMessage(UM_KEY_TEST_INTRO);
        show({101}, {5000});
        break;
    case 2:
        show({120, 121}, {5020, 5021});
        StartPrompt(10);
        break;
    case 3: {
        // Step 3 is also reached by going back from step 4, whose bar timer is still running then.
        KillTimer(TIMER_KEY_TEST_BARS);
        StartPrompt(m_sex == 1 ? 11 : 12);
        StartPrompt(20);
        kvwin::Wnd* yes = GetDlgItem(130);
        kvwin::Wnd* no = GetDlgItem(131);
        if (yes != nullptr && no != nullptr) {
            RECT yesRect{};
            RECT noRect{};
            yes->GetWindowRect(&yesRect);
            no->GetWindowRect(&noRect);
            // Window rectangles come in screen coordinates, but MoveWindow places a child in its
            // parent's client area.
            ScreenToClient(&yesRect);
            ScreenToClient(&noRect);
            // "Yes" always stands right of "no".
            if (yesRect.left < noRect.left) {
                yes->MoveWindow(noRect);
                no->MoveWindow(yesRect);
            }
        }
        show({130, 131}, {5030, 5031});
        break;
    }
    case 4:
        m_animationBox = kAnimationBox;
        StartPrompt(m_vocality == 1 ? 21 : 22);
        StartPrompt(30);
        show({143}, {5042});
        // Going back from step 5 leaves its spectrum timer running. Both timers are stopped, so
        // that only the bars repaint the box.
        KillTimer(TIMER_KEY_TEST_SPECTRUM);
        KillTimer(TIMER_KEY_TEST_BARS);
        SetTimer(TIMER_KEY_TEST_BARS, kKeyTestTimerMs);
        break;
    case 5:
        KillTimer(TIMER_KEY_TEST_BARS);
        KillTimer(TIMER_KEY_TEST_SPECTRUM);
        SetTimer(TIMER_KEY_TEST_SPECTRUM, kKeyTestTimerMs);
        // Back (301) and close (303) are hidden while recording, and OnButtonClick ignores them in
        // this step too. Step 6 shows them again, as does PreTranslateMessage after a return to
        // step 4.
        if (kvwin::Wnd* back = GetDlgItem(301)) back->ShowWindow(SW_HIDE);
        show({145}, {5042, 5043, 5044});
        if (kvwin::Wnd* close = GetDlgItem(303)) close->ShowWindow(SW_HIDE);
        StartRecording();
        break;
    case 6:
        ConvertRecording();
        show({142, 144}, {});
        StartPrompt(40);
        // Must precede the repaint below, which draws the result from the lobby's tone state. It
        // relies on m_highKey, which the click on 145 stores before it enters this step.
        ComputeResult();
        show({301, 303}, {});
        break;
    default: break;
    }
    LoadBackground(m_records.background.stretch);
    RedrawRect(nullptr);
    SetStepFocus();
    // The buttons of the last step (and the one that lost the focus) repaint themselves
    // after this; the page is painted once more after them.
    PostMessage(UM_REDRAW_SHOWN_CONTROLS);
}

void CDingDiaoDlg::StartRecording() {
    // A recording or MP3 of an earlier test (maybe another member's voice) must never be
    // what a failed test leaves to upload.
    const std::string wav = Utf8Path(kToneWavFile);
    // Only there to choose the overloads that don't throw. Its value is not looked at, so a first
    // test with no old files and no folder goes on normally.
    std::error_code error;
    std::filesystem::remove(wav, error);
    std::filesystem::remove(Utf8Path(kToneMp3File), error);
    std::filesystem::create_directories(std::filesystem::path(wav).parent_path(), error);
    // The engine gets the file name before it starts. The folder was made above, and sex and voice
    // type are the answers from steps 2 and 3.
    iKeySetWavName(ProgramPath(kToneWavFile).c_str());
    iKeyStart(m_sex, m_vocality);
    m_spectrum = iKeyGetSpectrum();
}

void CDingDiaoDlg::ConvertRecording() { EncodeToneRecording(Utf8Path(kToneWavFile), Utf8Path(kToneMp3File)); }

// Turns the highest key sung into a level and a frequency. The engine is asked before the lock is
// taken, so the lock covers just the four assignments, which readers then see together. Nothing is
// marked as known yet; that waits for button 144.
void CDingDiaoDlg::ComputeResult() {
    const int level = KarvoGetSingerLevel(m_highKey, m_sex, 0);
    const int hertz = iKeyGetHKFreqz(m_highKey);
    LockedLobby lobby = LockLobby();
    lobby->tone.treble = m_highKey;
    // The lobby codes the sexes as 1 and 2, so an m_sex of 0 is stored as 2.
    lobby->tone.sex = m_sex != 0 ? 1 : 2;
    lobby->tone.level = level;
    lobby->tone.hertz = hertz;
}

// Chooses what the Enter key will press, since PreTranslateMessage clicks the focused control: in
// step 3 that is "no" (131), in step 6 the button that accepts the result (144). Step 5 has no
// entry and leaves the focus alone.
void CDingDiaoDlg::SetStepFocus() {
    if (GetSafeHwnd() == nullptr) return;
    int id = 0;
    switch (m_step) {
    case 1: id = 101; break;
    case 2: id = 120; break;
    case 3: id = 131; break;
    case 4: id = 143; break;
    case 6: id = 144; break;
    default: return;
    }
    if (kvwin::Wnd* button = GetDlgItem(id)) button->SetFocus();
}

void CDingDiaoDlg::GoToStep(int step) {
    m_step = step;
    ShowStep();
}

// Goes one step back, and from step 1 closes the page. Step 6 doesn't return to step 5, because
// entering that one deletes the recording and starts another at once.
void CDingDiaoDlg::StepBack() {
    switch (m_step) {
    case 1: ClosePage(); return;
    case 6:
        GoToStep(m_again != 0 ? 2 : 4);
        m_again = 0;
        return;
    default: GoToStep(m_step - 1); return;
    }
}

// Takes clicks and, through PreTranslateMessage, the Enter key. Answers are stored before
// GoToStep, as ShowStep already uses them to choose its prompts.
void CDingDiaoDlg::OnButtonClick(int id) {
    switch (id) {
    case 101:
        StopPrompt();
        GoToStep(2);
        break;
    case 120:
    case 121:
        m_sex = id == 120 ? 1 : 0;
        StopPrompt();
        GoToStep(3);
        break;
    case 130:
    case 131:
        m_vocality = id == 130 ? 1 : 0;
        StopPrompt();
        GoToStep(4);
        break;
    case 143:
        StopPrompt();
        GoToStep(5);
        break;
    case 145:
        KillTimer(TIMER_KEY_TEST_SPECTRUM);
        // Recording ends here, before step 6 converts the file and works out the result from this
        // key.
        m_highKey = iKeyStop();
        StopPrompt();
        GoToStep(6);
        break;
    case 142:
        m_again = 1;
        StopPrompt();
        m_step = 2;
        m_again = 0;
        ShowStep();
        break;
    case 144:
        {
            // The inner block gives the lock back before the message is posted and the page
            // closes.
            LockedLobby lobby = LockLobby();
            lobby->tone.known = 1;
        }
        m_main.PostMessage(UM_LOBBY_TONE_UPLOAD, 0, 0);
        // Leaves by the same path as the close button; its step 5 test doesn't stop it, as 144
        // belongs to step 6.
        OnButtonClick(303);
        break;
    case 301:
        if (m_step == 5) break;
        StopPrompt();
        StepBack();
        PurgePrompts();
        break;
    case 303:
        if (m_step == 5) break;
        HidePage();
        PurgePrompts();
        DestroyIntro();
        OnCancel();
        PurgePrompts();
        break;
    case 102: OnCancel(); break;
    default: break;
    }
}

// Handles the keys before the dialog's own keyboard handling. Returning TRUE keeps a key from it,
// so Escape goes one step back instead of cancelling the dialog.
BOOL CDingDiaoDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) {
        ResetIdleTimer();
        const UINT key = UINT(message->wParam);
        if (key == VK_ESCAPE || key == kBrowserBack) {
            StopPrompt();
            StepBack();
            // Step 5 hid these two buttons and ShowStep doesn't bring them back for step 4.
            if (m_step == 4) {
                for (int id : {301, 303}) {
                    if (kvwin::Wnd* button = GetDlgItem(id)) button->ShowWindow(SW_SHOW);
                }
            }
            return TRUE;
        }
        if (key == '0' || key == VK_NUMPAD0) return TRUE;
        if (key == VK_RETURN) {
            // The control's id is passed on as if it had been clicked; an id without a case there
            // does nothing.
            if (const HWND focus = ::GetFocus()) OnButtonClick(::GetDlgCtrlID(focus));
            return TRUE;
        }
    }
    return kvwin::Dialog::PreTranslateMessage(message);
}

void CDingDiaoDlg::ClosePage() {
    HidePage();
    if (m_intro != nullptr) {
        ::ShowWindow(m_intro, SW_HIDE);
        m_intro = nullptr;
    }
    // Enabled before this window goes, because Windows can't activate a disabled window and would
    // pass the activation to another one.
    m_main.EnableWindow(TRUE);
    OnCancel();
}

void CDingDiaoDlg::ShowIntro() {
    // Centred on the screen to begin with: at 1920 by 1080 the corner is at 712, 417. The posted
    // WM_MOVE then lets OnMove put the movie at this window's left edge, 30 pixels below its top.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kIntroWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - kIntroHeight) / 2;
    CreateFlashWindow(RECT{left, top, left + kIntroWidth, top + kIntroHeight}, GetSafeHwnd(), m_intro,
                      ProgramPath(kIntroMovie));
    PostMessage(WM_MOVE);
}

void CDingDiaoDlg::DestroyIntro() {
    // Many paths end here, some of them one after the other, so a missing intro has to be
    // harmless.
    if (m_intro == nullptr) return;
    PurgePrompts();
    detail::DestroyWindowOf(m_intro);
}

LRESULT CDingDiaoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_KEY_TEST_INTRO) {
        ShowIntro();
        return 0;
    }
    if (message == UM_REDRAW_SHOWN_CONTROLS) {
        RedrawRect(nullptr);
        return 0;
    }
    return CLobbyPage::WindowProc(message, wParam, lParam);
}

void CDingDiaoDlg::OnMove(int x, int y) {
    CLobbyPage::OnMove(x, y);
    if (m_intro == nullptr) return;
    // Asks for the window's own place instead of using x and y: the movie is placed in screen
    // coordinates, and the WM_MOVE posted by ShowIntro carries no position.
    RECT window{};
    GetWindowRect(&window);
    ::SetWindowPos(m_intro, nullptr, window.left, window.top + kIntroBelowTop, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDingDiaoDlg::OnSetFocus(HWND lostFocus) {
    CLobbyPage::OnSetFocus(lostFocus);
    SetStepFocus();
}

void CDingDiaoDlg::OnShowWindow(BOOL show, UINT status) {
    CLobbyPage::OnShowWindow(show, status);
    if (!show) DestroyIntro();
}

void CDingDiaoDlg::OnDestroy() {
    // The intro goes while this window still exists; the base class comes last.
    PurgePrompts();
    DestroyIntro();
    CLobbyPage::OnDestroy();
}

void CDingDiaoDlg::RepaintAnimation() {
    RECT box = m_animationBox;
    RedrawRect(&box);
    // RDW_UPDATENOW paints before the call returns, so a timer tick shows its frame at once
    // instead of waiting for the next paint message.
    RedrawWindow(&box, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW);
}

void CDingDiaoDlg::OnTimer(UINT_PTR id) {
    // Nothing is computed for the bars: DrawContent picks them at random on each repaint. For the
    // spectrum the level pointer is fetched again first.
    if (id == TIMER_KEY_TEST_BARS) {
        RepaintAnimation();
    } else if (id == TIMER_KEY_TEST_SPECTRUM) {
        m_spectrum = iKeyGetSpectrum();
        RepaintAnimation();
    }
    CLobbyPage::OnTimer(id);
}

void CDingDiaoDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    if (m_step == 4) {
        // Nine places, from x = 0 to 160, each with any of the nine pictures.
        for (int x = 0; x <= 8 * kBarStep; x += kBarStep) {
            kvgdi::Bitmap* bar = m_bars[std::size_t(std::rand() % 9)];
            if (bar == nullptr) continue;
            graphics->DrawImage(bar, kvgdi::Rect(m_animationBox.left + x, m_animationBox.top, Scaled(int(bar->GetWidth())),
                                                 Scaled(int(bar->GetHeight()))));
        }
    } else if (m_step == 5 && m_spectrum != nullptr && m_bars[8] != nullptr) {
        kvgdi::Bitmap* bar = m_bars[8];
        const int pictureHeight = int(bar->GetHeight());
        const kvgdi::REAL width = kvgdi::REAL(Scaled(int(bar->GetWidth())));
        const kvgdi::REAL height = kvgdi::REAL(Scaled(pictureHeight));
        for (int band = 0; band < 9; ++band) {
            // The engine's analysis thread stores the levels while the page draws them.
            auto& stored = const_cast<unsigned char&>(m_spectrum[band]);
            // Scales the byte to 0 to 1. A stored 51 gives 0.2: with a bar 100 high, the lowest 20
            // rows are drawn, starting 80 below the box's top.
            const kvgdi::REAL level = kvgdi::REAL(std::atomic_ref<unsigned char>(stored).load(std::memory_order_relaxed)) / 255;
            if (level <= 0) continue;
            // The bar stands on the box's foot; the picture is scaled whole, then its top cut.
            graphics->DrawImage(bar,
                                kvgdi::RectF(kvgdi::REAL(m_animationBox.left + band * kBarStep),
                                             m_animationBox.top + (1 - level) * height, width, level * height),
                                0, (1 - level) * pictureHeight, kvgdi::REAL(bar->GetWidth()), level * pictureHeight,
                                kvgdi::UnitPixel);
        }
    } else if (m_step == 6) {
        ToneState tone;
        {
            LockedLobby lobby = LockLobby();
            // Copied under the lock, so the slower drawing runs without it and the three values
            // belong together.
            tone = lobby->tone;
        }
        const std::wstring text = KeyTestResultText(tone.sex, tone.level, tone.hertz);
        graphics->DrawString(text.c_str(), -1, m_resultFont.get(), kvgdi::PointF(kResultX, kResultY), &m_format,
                             &m_resultBrush);
    }
}

}  // namespace lobby
