/*
 * Runs a wizard that finds a singer's voice range from two answers and a recording. m_step is the
 * state: Advance and GoBack change it, and ShowStep then rebuilds buttons, texts, prompts and
 * timers for the new step. Button handlers store the answers, the recording step passes them to
 * the engine, and the stop button fetches the high key from which the result step derives level
 * and frequency. Accept stores that result in the application and sends it to the lobby. A song
 * playing at the start is paused and resumed when the window is destroyed.
 */
#include "singing/ding_diao_dlg.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "../view/player_context.h"
#include "karvo/copydata_protocol.h"
#include "karvo/prompt/key_test_prompts.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/metrics.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/lobby_messages.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "recording/mp3_encoder.h"
#include "uikit/flash_window.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/skin_names.h"

namespace {

constexpr float kResultFontPixels = 20.0f;
constexpr kvgdi::ARGB kResultColor = 0xFE93FFFF;
constexpr float kBarPictureShare = 0.625f;
constexpr int kBarStride = 20;
constexpr int kIntroWidth = 496;
constexpr int kIntroHeight = 245;
constexpr int kIntroBelowTop = 30;
constexpr const wchar_t* kIntroMovie = L"\\Data\\DD\\ddjianjie.swf";

// Every button and text a step may show; ShowStep hides them all first.
constexpr int kStepButtons[] = {101, 120, 121, 130, 131, 143, 145, 146, 142, 144,
                                150, 151, 152, 153, 154, 155, 156, 157, 158, 159};
constexpr int kStepStrings[] = {5000, 5020, 5021, 5030, 5031, 5040, 5041, 5042, 5043, 5044, 5045, 5046, 5047, 5048, 5050};

void RegisterWizardTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        kvwin::RegisterDialogTemplate(CDingDiaoDlg::IDD, std::move(dialog));
    });
}

std::filesystem::path ProgramFolderPath() { return std::filesystem::path(karvo::WideToUtf8(GetExeFolder())); }

std::string Utf8Path(const wchar_t* relative) { return karvo::WideToUtf8(ProgramPath(relative)); }

}  // namespace

// Levels run from 1, the lowest voice, to 5, the highest. Any other number gives an empty name, so
// the result text then shows only the sex and the frequency.
const wchar_t* SingerLevelName(int level) {
    switch (level) {
    case 1: return L"低音";
    case 2: return L"中低音";
    case 3: return L"中音";
    case 4: return L"中高音";
    case 5: return L"高音";
    default: return L"";
    }
}

// The comma expression registers the dialog template before the base class receives its id. The
// template therefore exists by the time a window is created from it.
CDingDiaoDlg::CDingDiaoDlg()
    : CListBase((RegisterWizardTemplate(), IDD), uikit::kWindowVoiceKeyTest, uikit::GetKitHost().mainDialog),
      m_font(std::make_unique<kvgdi::Font>(ApplicationFontFamily().c_str(), kResultFontPixels, kvgdi::FontStyleRegular,
                                           kvgdi::UnitPixel)),
      m_brush(kvgdi::Color(kResultColor)),
      m_prompts(std::make_unique<karvo::prompt::PromptPlayer>()) {
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
    m_layered = 1;
}

CDingDiaoDlg::~CDingDiaoDlg() {
    // The window goes first because OnDestroy still stops the sound through m_prompts; only then
    // is the prompt player deleted.
    DestroyWindow();
    m_prompts.reset();
}

BOOL CDingDiaoDlg::OnInitDialog() {
    CListBase::OnInitDialog();
    SetAutoHide(0, 5000);
    // The state is remembered because the same message both pauses and resumes. OnDestroy tests
    // this value again, so a song that was not playing when the wizard opened is not started by
    // closing it.
    m_playStateAtOpen = KarvoGetPlayState();
    const HWND main = MainDialogWindow();
    if (m_playStateAtOpen == 1 && main != nullptr) ::SendMessage(main, UM_PAUSE_RESUME, 0, 0);
    CImageResManager* store = CImageResManager::GetInstance();
    for (int k = 0; k < 9; ++k) m_bars[k] = store->GetImage(uikit::kPictureKeyTestBars[k]);
    ShowStep();
    if (kvwin::Wnd* start = GetDlgItem(kStartButton)) start->SetFocus();
    // Fills a three by three grid with the button ids 151 to 159, row by row: row 1, column 2
    // holds 156. The fourth row has only its outer cells set, to back and close.
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned column = 0; column < 3; ++column) m_focus.SetCell(row, column, 151 + int(row * 3 + column));
    m_focus.SetCell(3, 0, kBackButton);
    m_focus.SetCell(3, 2, kCloseButton);
    if (main != nullptr) {
        RECT frame{};
        ::GetWindowRect(main, &frame);
        RECT client{};
        GetClientRect(&client);
        RECT own{};
        GetWindowRect(&own);
        // Centres the wizard over the main dialog: a frame starting at 100 and 1000 wide, with a
        // wizard 600 wide, gives a left edge of 300.
        MoveWindow(frame.left + ((frame.right - frame.left) - (own.right - own.left)) / 2,
                   frame.top + ((frame.bottom - frame.top) - (own.bottom - own.top)) / 2, client.right, client.bottom);
    }
    return TRUE;
}

// ---- steps ----

void CDingDiaoDlg::ShowButtons(std::initializer_list<int> ids, int command) {
    for (int id : ids)
        if (kvwin::Wnd* button = GetDlgItem(id)) button->ShowWindow(command);
}

// Everything is hidden first and each case shows only what it needs, so a step looks the same
// whether it is reached forwards or backwards. An id shown by a new step must also be added to the
// arrays above, or it stays visible afterwards. Without a definition for this window nothing is
// changed at all.
void CDingDiaoDlg::ShowStep() {
    const UIDefinitionTable* table = uikit::GetUIDefinitionTable();
    if (table == nullptr || table->Find(WindowName()) == nullptr) return;
    DestroyIntro();
    for (int id : kStepButtons)
        if (kvwin::Wnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
    for (int id : kStepStrings)
        if (FindString(id) != nullptr) ShowString(id, 0);
    switch (m_step) {
    case kIntroduction:
        // The window sends this message to itself; WindowProc turns it into OnShowIntro, which
        // creates the movie.
        SendMessage(UM_SPLASH_PROGRESS);
        ShowButtons({kStartButton}, SW_SHOW);
        ShowString(5000, 1);
        break;
    case kSex:
        ShowButtons({kMaleButton, kFemaleButton}, SW_SHOW);
        ShowString(5020, 1);
        ShowString(5021, 1);
        Prompt(10);
        break;
    case kVoiceQuestion: {
        // Going back from the instructions leads here with the bar timer still running.
        KillTimer(TIMER_BARS);
        // Depends on the sex chosen in the step before and is followed by the question's own
        // prompt below.
        Prompt(m_sex == 1 ? 11 : 12);
        // "No" always stands on the left.
        kvwin::Wnd* yes = GetDlgItem(kYesButton);
        kvwin::Wnd* no = GetDlgItem(kNoButton);
        if (yes != nullptr && no != nullptr) {
            RECT yesRect{}, noRect{};
            yes->GetWindowRect(&yesRect);
            no->GetWindowRect(&noRect);
            // The buttons swap places only while "yes" is on the left, so showing this step again
            // does not swap them back. The rectangles are in screen coordinates and must be
            // converted before MoveWindow.
            if (yesRect.left < noRect.left) {
                ScreenToClient(&yesRect);
                ScreenToClient(&noRect);
                yes->MoveWindow(noRect, TRUE);
                no->MoveWindow(yesRect, TRUE);
            }
        }
        ShowButtons({kYesButton, kNoButton}, SW_SHOW);
        ShowString(5030, 1);
        ShowString(5031, 1);
        Prompt(20);
        break;
    }
    case kInstructions:
        // Set here for the recording step too, which draws its bars in the same area.
        m_barArea = {243, 125, 418, 187};
        Prompt(m_answer == 1 ? 21 : 22);
        ShowButtons({kReadyButton}, SW_SHOW);
        ShowString(5042, 1);
        Prompt(30);
        // The spectrum timer may still run when the user returns here from the recording.
        KillTimer(TIMER_SPECTRUM);
        SetTimer(TIMER_BARS, kBarPeriodMs);
        break;
    case kRecording: {
        KillTimer(TIMER_BARS);
        SetTimer(TIMER_SPECTRUM, kBarPeriodMs);
        // Back and close are hidden during the recording, which leaves the stop button as the way
        // on. They are shown again by the result step, or by the key handler when Escape leads
        // back to the instructions.
        ShowButtons({kBackButton}, SW_HIDE);
        ShowButtons({kStopButton}, SW_SHOW);
        ShowButtons({kCloseButton}, SW_HIDE);
        ShowString(5042, 1);
        ShowString(5043, 1);
        ShowString(5044, 1);
        // The engine writes into Temp, which a fresh program folder lacks.
        std::error_code ignored;
        std::filesystem::create_directories(ProgramFolderPath() / "Temp", ignored);
        // The engine is given the file name before it starts, so that the recording goes to the
        // file which EncodeRecording reads later.
        iKeySetWavName(ProgramPath(kToneWavFile).c_str());
        iKeyStart(m_sex, m_answer);
        m_spectrum = iKeyGetSpectrum();
        break;
    }
    case kResult:
        EncodeRecording();
        ShowButtons({kAgainButton, kAcceptButton}, SW_SHOW);
        Prompt(40);
        // Both values are derived from m_highKey, which the stop button's handler has to store
        // before it advances to this step.
        m_level = KarvoGetSingerLevel(m_highKey, m_sex, 0);
        m_frequency = iKeyGetHKFreqz(m_highKey);
        ShowButtons({kBackButton, kCloseButton}, SW_SHOW);
        break;
    default: break;
    }
    LoadBackground(m_records.background.stretch);
    RedrawRect(nullptr);
    SetStepFocus();
}

// Encoded on the window thread before anything else of the result; the encoder's library
// goes with the encoder.
void CDingDiaoDlg::EncodeRecording() {
    CMp3Encoder encoder;
    encoder.LoadLibrary();
    encoder.EncodeWavFile(Utf8Path(kToneWavFile), Utf8Path(kToneMp3File));
}

// Also called whenever the window regains the focus, so the keyboard returns to the step's main
// button. The recording step has no entry and leaves the focus where it is.
void CDingDiaoDlg::SetStepFocus() {
    if (GetSafeHwnd() == nullptr) return;
    int id = 0;
    switch (m_step) {
    case kIntroduction: id = kStartButton; break;
    case kSex: id = kMaleButton; break;
    case kVoiceQuestion: id = kNoButton; break;
    case kInstructions: id = kReadyButton; break;
    case kResult: id = kAcceptButton; break;
    default: return;
    }
    if (kvwin::Wnd* button = GetDlgItem(id)) button->SetFocus();
}

// The result is the last step: it is left forwards only with m_again set, which leads back to the
// choice of sex. The flag is cleared at once, so one click on "again" repeats the test once.
void CDingDiaoDlg::Advance() {
    if (m_step == kResult) {
        if (m_again == 0) return;
        m_again = 0;
        m_step = kSex;
    } else {
        ++m_step;
    }
    ShowStep();
}

// Returns false when the page was closed, after which this object may already be deleted; callers
// must then return without touching any member. From the result it goes back to the instructions
// and not to the recording, which would start the engine again straight away.
bool CDingDiaoDlg::GoBack() {
    switch (m_step) {
    case kIntroduction: ClosePage(); return false;
    case kResult:
        m_step = m_again != 0 ? kSex : kInstructions;
        m_again = 0;
        break;
    default: --m_step; break;
    }
    ShowStep();
    return true;
}

// ---- sounds ----

void CDingDiaoDlg::Prompt(int code) {
    if (m_prompts) karvo::prompt::PlayKeyTestPrompt(*m_prompts, ProgramFolderPath(), code);
}

void CDingDiaoDlg::StopSound() {
    if (m_prompts) m_prompts->Stop();
}

// ---- buttons and keys ----

void CDingDiaoDlg::OnButtonClick(int id) {
    switch (id) {
    case kMaleButton:
    case kFemaleButton:
        StopSound();
        // 1 stands for male and 0 for female throughout this class; only the text sent to the
        // lobby uses other numbers.
        m_sex = id == kMaleButton ? 1 : 0;
        Advance();
        break;
    case kYesButton:
    case kNoButton:
        StopSound();
        m_answer = id == kYesButton ? 1 : 0;
        Advance();
        break;
    case kAgainButton:
        StopSound();
        m_again = 1;
        Advance();
        break;
    case kStartButton:
    case kReadyButton:
        StopSound();
        Advance();
        break;
    case kStopButton:
        StopSound();
        // The polling ends before the engine is stopped, and the high key is read before Advance
        // because the result step computes from it.
        KillTimer(TIMER_SPECTRUM);
        iKeyStop();
        m_highKey = iKeyGetHighKey();
        Advance();
        break;
    case kBackButton: {
        StopSound();
        if (const HWND main = MainDialogWindow()) ::PostMessage(main, UM_SHOW_MENU_BUTTONS, SW_SHOW, 0);
        if (!GoBack()) return;   // the wizard is gone
        // ShowStep may have started a prompt for the step returned to; this silences it. Going
        // back with Escape lets that prompt play.
        StopSound();
        break;
    }
    case kMainMenuButton:
        DestroyIntro();
        StopSound();
        player::TheMenus().ShowMainMenu();
        break;
    case kCloseButton: Leave(); break;
    case kCancelButton: OnCancel(); break;
    case kAcceptButton: Accept(); break;
    default: break;
    }
}

void CDingDiaoDlg::Leave() {
    // Posted rather than sent, so leaving the wizard does not wait for the main dialog to handle
    // it.
    if (const HWND main = MainDialogWindow()) ::PostMessage(main, UM_SHOW_MENU_BUTTONS, SW_SHOW, 0);
    HidePage();
    DestroyIntro();
    OnCancel();
    StopSound();
}

// The same sex is written in two codes: 1 or 0 in the application's tone state, 1 or 2 in the text
// for the lobby. That text holds key, sex, level and frequency, separated by commas: key 60, a
// woman and level 3 begin it with "60,2,3,". Without an application object only the lobby is told.
void CDingDiaoDlg::Accept() {
    if (CKarvonaPlayerApp* app = GetPlayerApp()) {
        app->m_toneState.known = 1;
        app->m_toneState.KeyChoice() = 2;
        app->m_toneState.level = m_level;
        app->m_toneState.sex = m_sex == 1 ? 1 : 0;
    }
    const std::wstring result = std::to_wstring(m_highKey) + L"," + std::to_wstring(m_sex == 1 ? 1 : 2) + L"," +
                                std::to_wstring(m_level) + L"," + std::to_wstring(m_frequency);
    player::SendTextToLobby(karvo::copydata::COPYDATA_TONE_RESULT, result);
    Leave();
}

// Every key press resets the idle timer and is consumed here, so none reaches the base class. Only
// Escape and the browser's back key have an effect, and both go one step back.
BOOL CDingDiaoDlg::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CListBase::PreTranslateMessage(message);
    ResetIdleTimer();
    const UINT key = static_cast<UINT>(message->wParam);
    if (key == VK_ESCAPE || key == VK_BROWSER_BACK) {
        StopSound();
        if (!GoBack()) return TRUE;   // the wizard is gone
        if (m_step == kInstructions) ShowButtons({kBackButton, kCloseButton}, SW_SHOW);
    }
    return TRUE;
}

// ---- timers and drawing ----

void CDingDiaoDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_SPECTRUM) {
        // The levels are fetched again before each repaint, since DrawContent only reads what
        // m_spectrum points to.
        m_spectrum = iKeyGetSpectrum();
        RepaintBars();
        return;
    }
    if (id == TIMER_BARS) {
        // No data is needed for this timer: each repaint picks new random pictures, which alone
        // makes the bars move.
        RepaintBars();
        return;
    }
    CListBase::OnTimer(id);
}

void CDingDiaoDlg::RepaintBars() {
    RedrawRect(&m_barArea);
    // RDW_UPDATENOW has the area painted before the call returns instead of waiting for the next
    // paint message.
    RedrawWindow(&m_barArea, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW);
}

std::wstring CDingDiaoDlg::ResultText() const {
    // For a woman of level 3 the text reads 女中音, followed by the frequency in brackets.
    return std::wstring(L"定调结果是:   ") + (m_sex == 1 ? L"男" : L"女") + SingerLevelName(m_level) + L"(" +
           std::to_wstring(m_frequency) + L"Hz)";
}

// The bars are the whole level pictures at 0.625 of their size, so every segment shows.
void CDingDiaoDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    if (m_step == kInstructions) {
        for (int k = 0; k < 9; ++k) {
            // Each of the nine bars takes a random level picture on each paint. They stand 20
            // pixels apart, so with the area's left edge at 243 bar 3 starts at 303.
            kvgdi::Bitmap* picture = m_bars[std::rand() % 9];
            if (picture == nullptr) continue;
            // The inner cast cuts the scaled size to whole pixels: a picture 30 wide gives 18.75
            // and is drawn 18 wide.
            const float width = static_cast<float>(static_cast<int>(picture->GetWidth() * kBarPictureShare));
            const float height = static_cast<float>(static_cast<int>(picture->GetHeight() * kBarPictureShare));
            graphics->DrawImage(picture, kvgdi::RectF(static_cast<float>(m_barArea.left + kBarStride * k),
                                                      static_cast<float>(m_barArea.top), width, height));
        }
    } else if (m_step == kRecording && m_spectrum != nullptr && m_bars[8] != nullptr) {
        // The recording uses the last picture for all bars and shows only its lower part, as much
        // as the level calls for.
        kvgdi::Bitmap* picture = m_bars[8];
        const float pictureWidth = static_cast<float>(picture->GetWidth());
        const float pictureHeight = static_cast<float>(picture->GetHeight());
        const float width = static_cast<float>(static_cast<int>(pictureWidth * kBarPictureShare));
        const float height = static_cast<float>(static_cast<int>(pictureHeight * kBarPictureShare));
        for (int k = 0; k < 9; ++k) {
            // A value of 51 gives a level of 0.2. From a picture 100 high, scaled to 62, the
            // source is then the bottom 20 rows, drawn 12.4 high and starting 49.6 below the
            // area's top. All bars thus share one bottom line and grow upwards.
            const float level = static_cast<float>(m_spectrum[k]) / 255.0f;
            if (level <= 0) continue;
            const kvgdi::RectF dest(static_cast<float>(m_barArea.left + kBarStride * k),
                                    static_cast<float>(m_barArea.top) + (1 - level) * height, width, level * height);
            graphics->DrawImage(picture, dest, 0, (1 - level) * pictureHeight, pictureWidth, level * pictureHeight,
                                kvgdi::UnitPixel);
        }
    } else if (m_step == kResult) {
        const std::wstring text = ResultText();
        graphics->DrawString(text.c_str(), static_cast<int>(text.size()), m_font.get(), kvgdi::PointF(195, 130), &m_format,
                             &m_brush);
    }
}

// ---- the introduction movie and the window's life ----

LRESULT CDingDiaoDlg::OnShowIntro() {
    // This first position is the middle of the screen: with a screen 1920 wide the left edge is
    // 712.
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - kIntroWidth) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - kIntroHeight) / 2;
    CreateFlashWindow(RECT{left, top, left + kIntroWidth, top + kIntroHeight}, GetSafeHwnd(), m_intro,
                      ProgramPath(kIntroMovie));
    // Handled after this call through OnMove, which sets the movie over the wizard. The
    // coordinates missing from the message do no harm, because OnMove reads the window's real
    // position.
    PostMessage(WM_MOVE);
    return 0;
}

void CDingDiaoDlg::OnMove(int x, int y) {
    CListBase::OnMove(x, y);
    if (m_intro == nullptr || !::IsWindow(m_intro)) return;
    RECT own{};
    GetWindowRect(&own);
    ::SetWindowPos(m_intro, nullptr, own.left, own.top + kIntroBelowTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDingDiaoDlg::DestroyIntro() {
    // With no movie the function returns at once and leaves the sound alone, so it can be called
    // from any step. Otherwise the handle is cleared even if its window has already gone, which
    // makes a repeated call do nothing.
    if (m_intro == nullptr) return;
    StopSound();
    if (::IsWindow(m_intro)) {
        if (kvwin::Wnd* intro = kvwin::Wnd::FromHandle(m_intro)) intro->DestroyWindow();
    }
    m_intro = nullptr;
}

void CDingDiaoDlg::OnShowWindow(BOOL show, UINT status) {
    CListBase::OnShowWindow(show, status);
    // Hiding the wizard removes the movie for good; showing the window again does not recreate it
    // here.
    if (!show) DestroyIntro();
}

void CDingDiaoDlg::OnSetFocus(HWND lostFocus) {
    CListBase::OnSetFocus(lostFocus);
    SetStepFocus();
}

void CDingDiaoDlg::OnDestroy() {
    DestroyIntro();
    StopSound();
    // A song the wizard paused plays on.
    if (m_playStateAtOpen == 1) {
        if (const HWND main = MainDialogWindow()) ::PostMessage(main, UM_PAUSE_RESUME, 0, 0);
    }
    CListBase::OnDestroy();
}

// The sound ends before the page goes: nothing of it is touched after the stack deleted it.
void CDingDiaoDlg::ClosePage() {
    // Kept in a local variable because PopTop may delete this object, after which m_pStack could
    // no longer be read. A page without a stack stays open.
    uikit::PageStack* stack = m_pStack;
    if (stack == nullptr) return;
    StopSound();
    stack->PopTop();
    stack->ShowTop();
}

LRESULT CDingDiaoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_SPLASH_PROGRESS) return OnShowIntro();
    return CListBase::WindowProc(message, wParam, lParam);
}
