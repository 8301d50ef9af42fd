/*
 * Runs the result window shown over the player: score rows that appear one by one, the movies, the
 * pitch curve, the lyric rows and the replay of the recorded mix. OnInitDialog builds the parts,
 * and ShowResult starts a chain of timers in which the text timer leads to the score movie and
 * that movie's timer starts the replay. From then on the replay timer moves the curve, while the
 * lyric window reads the play position through ReplayClock. m_replayState decides which mixer
 * calls and button pictures a click leads to, and m_lyricThreadRunning records whether the lyric
 * thread has to be stopped before the layout is touched. Key presses move through a focus grid,
 * and the slider changes the shared microphone delay.
 */
#include "singing/score_window.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "../curve/main_client_size.h"
#include "../view/player_context.h"
#include "karvona/karvona.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/paint.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "singing/sing_curved_line.h"
#include "singing/wnd_lyrics.h"
#include "uikit/flash_window.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/skin_button.h"
#include "uikit/skin_names.h"

namespace {

// Holds only until LayoutLyricRows makes a font that fits the row height.
constexpr float kOpeningLyricPixels = 20.0f;
constexpr float kLyricFontShare = 0.8f;
constexpr int kDelayMinimum = -500;
constexpr int kDelayMaximum = 500;
constexpr int kDelayStep = 50;
constexpr int kLyricRightMargin = 25;
constexpr long long kLyricUnitsPerCentisecond = 10240;

// The replay's position in lyric units, held to the int range.
int ReplayLyricTime(int centiseconds) {
    // The 64-bit constant widens the product before it can overflow. One second, 100 centiseconds,
    // is 1,024,000 units, so an int is full after about 209,715 centiseconds, nearly 35 minutes,
    // and later positions stay at INT_MAX.
    return static_cast<int>(std::clamp<long long>(centiseconds * kLyricUnitsPerCentisecond, INT_MIN, INT_MAX));
}

// A free function, so that its address can serve as the lyric window's time source. It asks the
// mixer at each call and does not depend on the replay timer's last tick.
int ReplayClock() { return ReplayLyricTime(GetRecMixPlayTime100()); }

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// Takes the handle by reference and clears it in every case, so a second call does nothing. The
// IsWindow test covers a movie window that has already gone by itself.
void DestroyMovie(HWND& window) {
    if (window != nullptr && ::IsWindow(window)) {
        if (kvwin::Wnd* movie = kvwin::Wnd::FromHandle(window)) movie->DestroyWindow();
    }
    window = nullptr;
}

std::wstring MoviePath(const wchar_t* folder, const wchar_t* name) { return ProgramPath(std::wstring(folder) + name); }

}  // namespace

// The template the score window and the panel share: the delay slider's trackbar, which
// data exchange binds (448 x 199 dialog units of the 8-point font).
UINT CScoreWnd::RegisterTemplate() {
    // Both dialog classes call this while building their base class, so the template is registered
    // before either window can be created, and call_once keeps it to a single registration.
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYSMENU | DS_CENTER | DS_SETFONT | DS_FIXEDSYS;
        // The sizes are the dialog units converted with a 6 by 13 base unit: 448 * 6 / 4 = 672 and
        // 199 * 13 / 8 = 323, rounded down.
        dialog.width = 672;
        dialog.height = 323;
        dialog.controls = {{L"Static", kDelaySliderId, L"", WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, 51, 242, 197, 21}};
        kvwin::RegisterDialogTemplate(IDD, std::move(dialog));
    });
    return IDD;
}

// The first match from the top wins, so the order of the tests matters. From 70 up the score movie
// is the same and only the face changes. The lower bands begin at 61, 51 and so on, so a total of
// 60 takes the pair of the 51 band.
ScoreAnimation ChooseAnimation(int total) {
    if (total >= 90) return {L"ScoreF0.swf", L"ExpressionGif0.swf"};
    if (total >= 80) return {L"ScoreF0.swf", L"ExpressionGif1.swf"};
    if (total >= 70) return {L"ScoreF0.swf", L"ExpressionGif2.swf"};
    if (total >= 61) return {L"ScoreF4.swf", L"ExpressionGif6.swf"};
    if (total >= 51) return {L"ScoreF5.swf", L"ExpressionGif7.swf"};
    if (total >= 41) return {L"ScoreF5.swf", L"ExpressionGif8.swf"};
    if (total >= 31) return {L"ScoreF6.swf", L"ExpressionGif9.swf"};
    if (total >= 21) return {L"ScoreF6.swf", L"ExpressionGif10.swf"};
    if (total >= 11) return {L"ScoreF7.swf", L"ExpressionGif11.swf"};
    return {L"ScoreF7.swf", L"ExpressionGif12.swf"};
}

CScoreWnd::CScoreWnd(const std::wstring& windowName, kvwin::Wnd* parent)
    : CListBase(RegisterTemplate(), windowName, parent),
      m_lyricFont(std::make_shared<kvgdi::Font>(AlternateFontFamily().c_str(), kOpeningLyricPixels,
                                                kvgdi::FontStyleRegular, kvgdi::UnitPixel)) {
    m_layered = 1;
}

// The lyric thread is stopped first, then the child windows go, and the window itself comes last.
// By then m_pLyrics is null, so the DeleteLyricWindow calls in OnDestroy and PostNcDestroy return
// at once.
CScoreWnd::~CScoreWnd() {
    DeleteLyricWindow();
    m_pCurve.reset();
    DestroyMovie(m_scoreFlash);
    DestroyMovie(m_backgroundFlash);
    DestroyWindow();
}

// Copies everything, so the caller may free its buffers afterwards. It only stores: ShowResult
// hands the data to the curve during OnInitDialog, so this has to be called before the dialog is
// created.
void CScoreWnd::SetScoreRecords(int count, const void* records, int lowestNote, int highestNote, const void* summary) {
    m_scoreRecords = CopyScoreRecords(records, count);
    m_lowestNote = lowestNote;
    m_highestNote = highestNote;
    m_summary = DecodeScoreSummary(summary);
}

void CScoreWnd::DoDataExchange(kvwin::DataExchange* exchange) {
    CListBase::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kDelaySliderId, m_slider);
}

// The order of the steps matters. The main size must be known before anything is placed,
// ReadWindowElements must set m_lyricRect before CreateLyricWindow moves the window there, and
// ShowResult needs the curve that CreateCurve makes.
BOOL CScoreWnd::OnInitDialog() {
    CListBase::OnInitDialog();
    // Known by its window name, as the player's pages are.
    SetWindowText(WindowName().c_str());
    RemoveAllAnchors();
    RECT mainClient{};
    if (m_parentWnd != nullptr) {
        m_parentWnd->GetClientRect(&mainClient);
        // In screen coordinates, because this popup is laid over the parent's client area. Without
        // a parent the rectangle stays empty and the window gets no size.
        m_parentWnd->ClientToScreen(&mainClient);
    }
    m_mainWidth = Width(mainClient);
    m_mainHeight = Height(mainClient);
    SetWindowPos(HWND_TOP, mainClient.left, mainClient.top, m_mainWidth, m_mainHeight, SWP_SHOWWINDOW);
    PlaceButtons();
    SetAutoHide(0, 5000);
    ReadWindowElements(mainClient);
    m_grades = GradePictures::FromStore();
    CreateLyricWindow();
    SetUpSlider();
    SetUpFocusGrid();
    CreateCurve();
    ShowResult();
    return TRUE;
}

void CScoreWnd::PlaceButtons() {
    const double w = m_mainWidth;
    const double h = m_mainHeight;
    const struct {
        int id;
        double xShare;
    } places[] = {{kPlayPauseButton, 0.03}, {kReplayButton, 0.10}, {kCloseButton, 0.17}};
    for (const auto& place : places) {
        UIButtonDef* record = m_records.FindButton(place.id);
        if (record == nullptr || !record->button) continue;
        // Places follow the window size. In a window 1000 wide the replay button starts at 1000 *
        // 0.10 - 8 = 92 and is 50 wide.
        record->button->MoveWindow(static_cast<int>(w * place.xShare - 8), static_cast<int>(h * 0.855),
                                   static_cast<int>(w * 0.05), static_cast<int>(h * 0.05), TRUE);
    }
}

void CScoreWnd::ReadWindowElements(const RECT& mainClient) {
    const int w = m_mainWidth;
    const int h = m_mainHeight;
    // The part of the window that the text timer redraws, given in design coordinates and scaled
    // to the client area.
    m_textArea = {ScaleToClient(266, w, kScoreDesignWidth), ScaleToClient(131, h, kScoreDesignHeight),
                  ScaleToClient(1130, w, kScoreDesignWidth), ScaleToClient(340, h, kScoreDesignHeight)};
    const UIDefinitionTable* table = uikit::GetUIDefinitionTable();
    const UIDefinitionTable::Definition* elements = table != nullptr ? table->Find(WindowName()) : nullptr;
    // Without a definition there are no rows to add. With an empty list, the first tick of the
    // text timer goes straight on to the score movie.
    if (elements == nullptr) return;
    m_scoreTexts = ReadScoreTextDefs(*elements, w, h);
    auto readImages = [](const UIElement& element, std::wstring (&images)[4]) {
        images[0] = element.Text(L"NORMAL_IMAGE_RESID");
        images[1] = element.Text(L"DOWN_IMAGE_RESID");
        images[2] = element.Text(L"OVER_IMAGE_RESID");
        images[3] = element.Text(L"DISABLE_IMAGE_RESID");
    };
    for (const UIElement& element : *elements) {
        if (element.tag == L"LYRICWND") {
            // The lyric rectangle is in screen coordinates, hence the client origin added here.
            // Its height is not taken from the element: it reaches down to the bottom of the
            // client area.
            m_lyricRect.left = mainClient.left + ScaleToClient(element.Number(L"LEFT"), w, kScoreDesignWidth);
            m_lyricRect.top = mainClient.top + ScaleToClient(element.Number(L"TOP"), h, kScoreDesignHeight);
            m_lyricRect.right = m_lyricRect.left + ScaleToClient(element.Number(L"WIDTH"), w, kScoreDesignWidth) +
                                kLyricRightMargin;
            m_lyricRect.bottom = mainClient.bottom;
        } else if (element.tag == L"PAUSE_BTN") {
            readImages(element, m_pauseImages);
        } else if (element.tag == L"BUTTON" && element.Number(L"RESID") == kPlayPauseButton) {
            readImages(element, m_playImages);
        }
    }
}

void CScoreWnd::SetUpSlider() {
    if (m_slider.GetSafeHwnd() == nullptr) return;
    const int w = m_mainWidth;
    const int h = m_mainHeight;
    // The definition only decides whether the slider is shown. The position itself is fixed here
    // in design coordinates.
    if (m_records.FindStringByKey(L"RectSilder") != nullptr) {
        m_slider.MoveWindow(ScaleToClient(18, w, kScoreDesignWidth), ScaleToClient(742, h, kScoreDesignHeight),
                            ScaleToClient(265, w, kScoreDesignWidth), ScaleToClient(51, h, kScoreDesignHeight), TRUE);
    } else {
        m_slider.ShowWindow(SW_HIDE);
    }
    CImageResManager* store = CImageResManager::GetInstance();
    m_slider.SetChannelImages(store->GetImage(uikit::kPictureDelayChannel), store->GetImage(uikit::kPictureDelayChannelHot));
    m_slider.SetThumbImage(store->GetImage(uikit::kPictureDelayThumbHot), store->GetImage(uikit::kPictureDelayThumb));
    m_slider.m_minimum = kDelayMinimum;
    m_slider.m_maximum = kDelayMaximum;
    m_slider.m_lineStep = kDelayStep;
    const int delay = SharedMicDelay();
    // A stored delay outside the slider's range, such as 600, shows as 0. The shared value is not
    // changed until the slider is moved.
    m_slider.SetPos(delay >= kDelayMinimum && delay <= kDelayMaximum ? delay : 0);
    m_slider.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
}

void CScoreWnd::SetUpFocusGrid() {
    // The slider fills all four columns of row 0, so every button column has it in the row above.
    for (unsigned column = 0; column < 4; ++column) m_focus.SetCell(0, column, kDelaySliderId);
    const int buttons[] = {kPlayPauseButton, kReplayButton, kSpareButton, kCloseButton};
    for (unsigned column = 0; column < 4; ++column) {
        // A button the definition does not make is no place to move to.
        if (GetDlgItem(buttons[column]) != nullptr) m_focus.SetCell(1, column, buttons[column]);
    }
}

// Shares of the main size: at a width of 1000 the curve runs from 100 to 700. The rectangle is
// relative to this window, the curve's parent.
void CScoreWnd::CreateCurve() {
    m_pCurve = std::make_unique<CSingCurvedLine>();
    const int left = static_cast<int>(m_mainWidth * 0.1);
    const int top = static_cast<int>(m_mainHeight * 0.55);
    const RECT rect{left, top, left + static_cast<int>(m_mainWidth * 0.6), top + static_cast<int>(m_mainHeight * 0.25)};
    m_pCurve->Create(L"", CSingCurvedLine::kStyle, rect, this, kCurveId);
    m_pCurve->ShowWindow(SW_SHOW);
}

void CScoreWnd::ShowResult() {
    m_pCurve->LoadImages(kCurveResult);
    m_pCurve->SetScoreRecords(m_scoreRecords, m_summary, m_lowestNote, m_highestNote);
    // Must come before ShowBackgroundFlash, which uses a path set here.
    ChooseMovies();
    KillTimer(TIMER_SCORE_TEXT);
    SetTimer(TIMER_SCORE_TEXT, kScoreTextPeriodMs);
    m_pCurve->m_mode = kCurveResult;
    m_pCurve->SetColumnsPerView(50);
    m_pCurve->m_viewStart = 0;
    // The first view holds at most 50 records. A take of 30 records ends its view at 30, so the
    // view does not point past the data.
    m_pCurve->m_viewEnd = std::min(static_cast<int>(m_scoreRecords.size()), 50);
    ShowBackgroundFlash();
}

// ---- movies ----

void CScoreWnd::ChooseMovies() {
    const ScoreAnimation animation = ChooseAnimation(m_nWeightedScore);
    m_scoreMoviePath = MoviePath(L"\\expressionFlash\\", animation.scoreMovie);
    m_faceMoviePath = MoviePath(L"\\expressionFlash\\face\\", animation.faceMovie);
    m_backgroundMoviePath = MoviePath(L"\\expressionFlash\\", L"FlashBk.swf");
}

// The whole window with its frame, in screen coordinates, or an empty rectangle without a parent.
// The movies are placed by it, not by the client area.
RECT CScoreWnd::MainWindowRect() const {
    RECT rect{};
    if (m_parentWnd != nullptr) m_parentWnd->GetWindowRect(&rect);
    return rect;
}

void CScoreWnd::ShowBackgroundFlash() {
    CreateFlashWindow(MainWindowRect(), GetSafeHwnd(), m_backgroundFlash, m_backgroundMoviePath);
}

void CScoreWnd::ShowScoreFlash() {
    const RECT frame = MainWindowRect();
    // Centres a movie of fixed size: in a frame that starts at 50 and is 1000 wide, left is 50 +
    // 400 / 2 = 250. In a frame narrower than 600 the offset is negative and the movie sticks out
    // equally on both sides.
    const int left = frame.left + (Width(frame) - 600) / 2;
    const int top = frame.top + (Height(frame) - 400) / 2;
    CreateFlashWindow(RECT{left, top, left + 600, top + 400}, GetSafeHwnd(), m_scoreFlash, m_scoreMoviePath);
    // The movie is ended by this timer, which also starts the replay.
    SetTimer(TIMER_SCORE_FLASH, kScoreFlashPeriodMs);
}

void CScoreWnd::ShowFaceFlash() {
    const RECT frame = MainWindowRect();
    // Only the position scales with the main window. The movie stays 133 by 117 at any size.
    const int left = frame.left + Width(frame) * 260 / kScoreDesignWidth;
    const int top = frame.top + Height(frame) * 182 / kScoreDesignHeight;
    CreateFlashWindow(RECT{left, top, left + 133, top + 117}, GetSafeHwnd(), m_faceFlash, m_faceMoviePath);
}

// ---- timers ----

void CScoreWnd::OnTimer(UINT_PTR id) {
    // Three timers drive the window in turn. With three rows, text ticks one to three each reveal
    // a row, and the fourth finds nothing left, stops the timer and opens the score movie. The
    // score movie's own tick closes it, starts the replay and puts up the face.
    switch (id) {
    case TIMER_SCORE_TEXT:
        if (m_revealed < m_scoreTexts.size()) {
            ++m_revealed;
            RedrawRect(&m_textArea);
        } else {
            KillTimer(TIMER_SCORE_TEXT);
            ShowScoreFlash();
            RedrawRect(&m_textArea);
        }
        return;
    case TIMER_SCORE_FLASH:
        DestroyMovie(m_scoreFlash);
        // The user may have pressed play while the movie ran. Such a replay is left alone, whether
        // it is playing or paused.
        if (m_replayState == kReplayStopped) StartReplay();
        KillTimer(TIMER_SCORE_FLASH);
        ShowFaceFlash();
        return;
    case TIMER_REPLAY: {
        // The position is in hundredths and the length in seconds. A length of 200 starts over at
        // 200 * 100 - 10 = 19990, a tenth of a second before the end, so a tick that falls
        // slightly short of the end still counts.
        const int centiseconds = GetRecMixPlayTime100();
        // A take of no length has no end to loop at.
        if (m_replayLength > 0 && centiseconds >= m_replayLength * 100 - 10) StartReplay();
        m_replayTime = ReplayLyricTime(centiseconds);
        if (m_pCurve) m_pCurve->FollowReplay(m_replayTime);
        return;
    }
    default: CListBase::OnTimer(id);
    }
}

// ---- the replay ----

void CScoreWnd::StartReplay() {
    // Serves the first start, the replay button and the loop at the end, so it must work from any
    // state. The branches below read the old m_replayState, which is why it is set only in the
    // last line.
    KillTimer(TIMER_REPLAY);
    SetTimer(TIMER_REPLAY, kReplayPeriodMs);
    // The thread has to be stopped before CreateLyricWindow lays the rows out again. It is started
    // afresh afterwards.
    if (m_pLyrics && m_lyricThreadRunning) {
        m_pLyrics->StopThread();
        m_lyricThreadRunning = false;
    }
    // Makes the lyric window if it is missing, so m_pLyrics can be used below without a test.
    CreateLyricWindow();
    m_lyricThreadRunning = m_pLyrics->StartThread();
    m_pLyrics->ShowWindow(SW_SHOWNA);
    // A paused mix is released before it is stopped, so the pause does not carry over into the new
    // run.
    if (m_replayState == kReplayPaused) RecMixPause(0);
    if (m_replayState != kReplayStopped) RecMixStop();
    RecMixPause(1);
    RecMixPause(0);
    m_replayLength = RecMixPlay();
    m_replayTime = 0;
    // The view goes back to the song's first samples with the replay.
    if (m_pCurve) m_pCurve->ResetView();
    // A replay that is already running has the pause pictures on its button, so looping does not
    // redraw it.
    if (m_replayState != kReplayPlaying) ShowPlayButton(true);
    m_replayState = kReplayPlaying;
}

void CScoreWnd::TogglePause() {
    switch (m_replayState) {
    case kReplayStopped: StartReplay(); break;
    case kReplayPlaying:
        KillTimer(TIMER_REPLAY);
        m_replayState = kReplayPaused;
        ShowPlayButton(false);
        RecMixPause(1);
        break;
    // The paused state. The mix goes on from where it stood, unlike StartReplay, which goes back
    // to the beginning.
    default:
        SetTimer(TIMER_REPLAY, kReplayPeriodMs);
        m_replayState = kReplayPlaying;
        ShowPlayButton(true);
        RecMixPause(0);
        break;
    }
}

// Hides the lyric window but keeps it, so that the next StartReplay can show it again. Calling
// this when nothing is playing is allowed: the mixer is then left alone.
void CScoreWnd::StopReplay() {
    KillTimer(TIMER_REPLAY);
    if (m_pLyrics) {
        m_pLyrics->StopThread();
        m_lyricThreadRunning = false;
        m_pLyrics->ShowWindow(SW_HIDE);
    }
    if (m_replayState != kReplayStopped) RecMixStop();
    m_replayState = kReplayStopped;
    ShowPlayButton(false);
}

// The argument names the pictures, not the state: true puts the pause pictures up while the replay
// plays. Both arrays hold normal, down, over and disabled in the order in which ReadWindowElements
// fills them.
void CScoreWnd::ShowPlayButton(bool pausePictures) {
    UIButtonDef* record = m_records.FindButton(kPlayPauseButton);
    if (record == nullptr || !record->button) return;
    const std::wstring(&images)[4] = pausePictures ? m_pauseImages : m_playImages;
    CImageResManager* store = CImageResManager::GetInstance();
    CxSkinButton& button = *record->button;
    button.SetImage(store->GetImage(images[0]), CxSkinButton::kNormal);
    button.SetImage(store->GetImage(images[1]), CxSkinButton::kDown);
    button.SetImage(store->GetImage(images[2]), CxSkinButton::kOver);
    button.SetImage(store->GetImage(images[3]), CxSkinButton::kDisabled);
    button.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    button.RedrawWindow(nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- the lyric window ----

void CScoreWnd::CreateLyricWindow() {
    // The object and its window are made separately, each only when missing. A repeated call
    // therefore loads nothing again and only refreshes the layout and the time source.
    if (!m_pLyrics) {
        m_pLyrics = std::make_unique<CWndLyrics>(this, AlternateFontFamily());
        m_pLyrics->SetBeatImageName(uikit::kPictureSmallBigBeatBat);
        m_pLyrics->Reset();
        m_pLyrics->LoadFromEngine();
    }
    if (m_pLyrics->GetSafeHwnd() == nullptr) {
        m_pLyrics->Create(CWndLyrics::IDD, this);
        m_pLyrics->MoveWindow(m_lyricRect, TRUE);
    }
    LayoutLyricRows();
    m_pLyrics->SetTimeSource(&ReplayClock);
}

// Needs an existing lyric window for its client size. For 400 by 200, the beat area is 100 by 70
// at the top left, and the remaining 130 is split into rows from 70 to 135 and from 135 to 200.
// The font is then 65 * 0.8 = 52 pixels.
void CScoreWnd::LayoutLyricRows() {
    RECT client{};
    m_pLyrics->GetClientRect(&client);
    const int cw = Width(client);
    const int ch = Height(client);
    m_beatRect = {0, 0, static_cast<int>(cw * 0.25), static_cast<int>(ch * 0.35)};
    const int beatHeight = Height(m_beatRect);
    m_rowRects[0] = {0, beatHeight, cw, beatHeight + static_cast<int>((ch - beatHeight) * 0.5)};
    const int rowHeight = Height(m_rowRects[0]);
    m_rowRects[1] = {0, m_rowRects[0].top + rowHeight, cw, m_rowRects[0].bottom + rowHeight};
    m_pLyrics->SetBeatRect(m_beatRect);
    m_pLyrics->SetRowRects(m_rowRects[0], m_rowRects[1]);
    m_lyricFont = std::make_shared<kvgdi::Font>(AlternateFontFamily().c_str(), static_cast<float>(rowHeight) * kLyricFontShare,
                                                kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    m_pLyrics->SetLyricFont(m_lyricFont);
}

// The thread is stopped before the object it works on is freed. A null pointer returns early, so
// the various closing paths can all call this.
void CScoreWnd::DeleteLyricWindow() {
    if (!m_pLyrics) return;
    m_pLyrics->StopThread();
    m_lyricThreadRunning = false;
    m_pLyrics.reset();
}

void CScoreWnd::OnSize(UINT type, int width, int height) {
    CListBase::OnSize(type, width, height);
    // A size message can come before the lyric window exists, for example from the SetWindowPos
    // call in OnInitDialog.
    if (!m_pLyrics || m_pLyrics->GetSafeHwnd() == nullptr) return;
    // The thread must not run while the row rectangles and the font change. It is started again
    // only if it was running before.
    const bool wasRunning = m_lyricThreadRunning;
    if (wasRunning) m_pLyrics->StopThread();
    LayoutLyricRows();
    if (wasRunning) m_lyricThreadRunning = m_pLyrics->StartThread();
}

// ---- input ----

void CScoreWnd::OnButtonClick(int id) {
    switch (id) {
    case kPlayPauseButton: TogglePause(); break;
    case kReplayButton: StartReplay(); break;
    case kCloseButton:
        // The replay and the lyric window are shut down before OnOK ends the dialog.
        StopReplay();
        DeleteLyricWindow();
        OnOK();
        break;
    default: break;
    }
}

BOOL CScoreWnd::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) {
        const UINT key = static_cast<UINT>(message->wParam);
        const bool sideways = key == VK_LEFT || key == VK_RIGHT;
        // While the slider has the focus, left and right change its value instead of moving the
        // focus. Up and down still leave it.
        if (sideways && m_focus.GetFocusId() == kDelaySliderId && m_slider.GetSafeHwnd() != nullptr) {
            m_slider.SendMessage(WM_KEYDOWN, key, message->lParam);
            return TRUE;
        }
        if (sideways || key == VK_UP || key == VK_DOWN) {
            // The four arrow keys have consecutive codes, so the difference gives 0 for left, 1
            // for up, 2 for right and 3 for down.
            const int id = m_focus.Move(static_cast<int>(key - VK_LEFT));
            if (kvwin::Wnd* control = GetDlgItem(id)) control->SetFocus();
            return TRUE;
        }
    }
    return CListBase::PreTranslateMessage(message);
}

// Applies the delay while the thumb is still being dragged, so the change reaches the running mix
// at once. The position from the message is clamped to the slider's range first, and messages from
// any other control are ignored.
LRESULT CScoreWnd::OnSliderMoving(WPARAM wParam, LPARAM lParam) {
    if (static_cast<int>(wParam) != kDelaySliderId) return 0;
    const int delay = static_cast<int>(std::clamp<LPARAM>(lParam, m_slider.m_minimum, m_slider.m_maximum));
    m_slider.SetPos(delay);
    m_slider.Invalidate();
    m_slider.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    SharedMicDelay() = delay;
    SetMixMicDelay(delay);
    return 0;
}

LRESULT CScoreWnd::OnSliderMoved(WPARAM wParam, LPARAM) {
    if (static_cast<int>(wParam) != kDelaySliderId) return 0;
    // SharedMicDelay returns a reference, so this assignment stores the setting. The final value
    // is read from the slider itself, not from the message.
    SharedMicDelay() = m_slider.GetPos();
    SetMixMicDelay(m_slider.GetPos());
    return 0;
}

LRESULT CScoreWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_SLIDER_MOVING) return OnSliderMoving(wParam, lParam);
    if (message == UM_SLIDER_MOVED) return OnSliderMoved(wParam, lParam);
    return CListBase::WindowProc(message, wParam, lParam);
}

int CScoreWnd::DrawBackground(kvgdi::Graphics* graphics) {
    CListBase::DrawBackground(graphics);
    const ScoreValues scores{m_nEmotionScore, m_nPitchScore, m_nBeatScore, m_nWeightedScore};
    // m_revealed is the number of rows shown so far, which the text timer raises by one before it
    // asks for a redraw.
    DrawScoreTexts(*graphics, m_scoreTexts, m_revealed, scores, m_grades, kScoreWindowTextStyle);
    return 1;
}

// The replay and the lyric thread end with the window, however it goes.
void CScoreWnd::OnDestroy() {
    // The timer goes first, so no further tick can start the replay again during the shutdown.
    KillTimer(TIMER_REPLAY);
    if (m_replayState != kReplayStopped) {
        RecMixStop();
        m_replayState = kReplayStopped;
    }
    DeleteLyricWindow();
    CListBase::OnDestroy();
}

void CScoreWnd::PostNcDestroy() {
    // Finds nothing left to do when OnDestroy has already run.
    DeleteLyricWindow();
    CListBase::PostNcDestroy();
}
