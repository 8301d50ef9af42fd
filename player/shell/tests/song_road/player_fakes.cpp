/*
 * Stands in for the parts around the player's main dialog, so tests can run its real song handling
 * without real video, menus or modal dialogs. The first call of Fakes installs one fake for each
 * neighbour. From then on the player's calls are written as text into one shared state, in the
 * order they happen, and the answers a test planted there are handed back. Tests read the log with
 * CountOf and Saw, and clear it between cases with ResetFakes. A few fakes do real work where the
 * player or a test depends on it: small windows with real handles, a lyric file on disk, and a
 * wait for the engine's mix.
 */
#include "player_fakes.h"

#include <fstream>

#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "support/wait_until.h"
#include "uikit/list_base.h"

namespace playertest {

namespace {

// The one record behind all the fakes. The fakes themselves hold next to nothing, so a test can
// plant answers before the player has created the object that will give them.
FakeState g_state;

// Each entry is a name, followed by a space and its arguments if there are any. The tests match on
// this form, so a changed spelling here breaks their expectations.
void Call(const std::string& call) { g_state.calls.push_back(call); }
std::string Narrow(const std::wstring& text) { return karvo::WideToUtf8(text); }

// One control serves every fake video player. It lives as long as the program, so a pointer the
// player still holds after closing the graph does not dangle.
FakeMediaControl g_control;

// Logs the calls that show the lyric thread's life and the loading; layout, font and time source
// are accepted without a trace. It owns a real child window, so the player gets a usable handle.
class FakeLyricWindow : public player::LyricWindow {
public:
    BOOL Create(kvwin::Wnd* parent) override { return m_window.MakeChild(parent->GetSafeHwnd(), 136); }
    HWND GetSafeHwnd() const override { return m_window.GetSafeHwnd(); }
    void SetRowRects(const RECT&, const RECT&) override {}
    void SetRowFont(const std::wstring&, float) override {}
    void SetTimeSource(int (*)()) override {}
    void Reset() override { Call("lyrics.Reset"); }
    void LoadFromEngine() override { Call("lyrics.LoadFromEngine"); }
    bool StartThread() override {
        Call("lyrics.StartThread");
        return true;
    }
    void StopThread() override { Call("lyrics.StopThread"); }
    // Writes a small real file as well as logging the path, so that a test can check whether a
    // discarded recording's lyrics are deleted. It reports success even if the file could not be
    // written.
    bool SaveLyricFile(const std::wstring& path) override {
        Call("lyrics.Save " + Narrow(path));
        std::ofstream(Narrow(path)) << "<lyrics/>";
        return true;
    }

private:
    StandInWindow m_window;
};

// Every open or record call succeeds and marks a graph as present; CloseGraph removes the mark. No
// video file is produced, so a test that needs one at the recording's path has to create it.
class FakeVideoPlayer : public player::VideoPlayer {
public:
    void SetHost(HWND) override {}
    bool OpenFile(const std::wstring& path) override { return Open("video.OpenFile " + Narrow(path)); }
    bool OpenCamera(int camera) override { return Open("video.OpenCamera " + std::to_string(camera)); }
    // The count is kept apart from the log, which carries only the name; the bitmaps themselves
    // are ignored.
    bool OpenPhotoShow(void**, int count) override {
        g_state.photoCount = count;
        return Open("video.OpenPhotoShow");
    }
    bool RecordCamera(int camera, const std::wstring& output) override {
        return Open("video.RecordCamera " + std::to_string(camera) + " " + Narrow(output));
    }
    bool RecordPhotoShow(void**, int count, const std::wstring& output) override {
        g_state.photoCount = count;
        return Open("video.RecordPhotoShow " + Narrow(output));
    }
    void CloseGraph() override {
        Call("video.CloseGraph");
        g_state.videoGraph = false;
    }
    void FitVideo() override {}
    // Gives out the control only between an open and CloseGraph, so graph calls appear in the log
    // only when the player had a graph to run or stop.
    IMediaControl* MediaControl() const override { return g_state.videoGraph ? &g_control : nullptr; }
    IMediaSeeking* MediaSeeking() const override { return nullptr; }
    IMediaEventEx* MediaEvents() const override { return nullptr; }

private:
    // The shared end of all five open and record calls: log the text, mark the graph as present,
    // report success. It can be static because the mark is in the shared state, not in the player
    // object.
    static bool Open(const std::string& call) {
        Call(call);
        g_state.videoGraph = true;
        return true;
    }
};

// Counts its living objects through constructor and destructor, which lets a test see a curve that
// was leaked or created twice.
class FakePitchCurve : public player::PitchCurve {
public:
    FakePitchCurve() { ++g_state.livePitchCurves; }
    ~FakePitchCurve() override { --g_state.livePitchCurves; }
    void LoadImages() override { Call("curve.LoadImages"); }
    BOOL Create(kvwin::Wnd* parent, const RECT&, UINT id) override { return m_window.MakeChild(parent->GetSafeHwnd(), id); }
    void Start() override { Call("curve.Start"); }
    // Destroys the window but not the object, so the live count falls only when the owner also
    // deletes the curve.
    void TakeDown() override {
        Call("curve.TakeDown");
        m_window.DestroyWindow();
    }

private:
    StandInWindow m_window;
};

// Makes the fakes that belong to a song on screen; each call returns a new object that the caller
// owns.
class FakeSingingView : public player::SingingView {
public:
    std::unique_ptr<player::LyricWindow> NewLyricWindow() override { return std::make_unique<FakeLyricWindow>(); }
    std::unique_ptr<player::VideoPlayer> NewVideoPlayer() override { return std::make_unique<FakeVideoPlayer>(); }
    std::unique_ptr<player::PitchCurve> NewPitchCurve() override { return std::make_unique<FakePitchCurve>(); }
    // Keeps a copy of the result for the test and answers IDOK at once, so the score window never
    // blocks the song's road.
    INT_PTR RunScoreWindow(kvwin::Wnd*, const player::ScoreResult& result) override {
        Call("score.Run");
        ScoreShown shown{result, {}};
        const auto* records = static_cast<const unsigned char*>(result.records);
        // A record takes 24 bytes, so 3 records copy 72. The bytes are copied now because the
        // result only points at them; without a pointer or with a count of 0 the copy stays empty.
        if (records != nullptr && result.recordCount > 0) shown.records.assign(records, records + 24 * result.recordCount);
        // The kept result outlives this call, but what its pointers refer to may not, so they are
        // cleared and tests read the copied bytes instead.
        shown.result.records = nullptr;
        shown.result.summary = nullptr;
        g_state.scores.push_back(std::move(shown));
        return IDOK;
    }
    std::unique_ptr<player::KeyChoicePanel> NewKeyChoice(kvwin::Wnd*) override { return nullptr; }
};

// DoModal answers IDOK every time; the member's decision is carried by Result, which the test
// sets: 0 discards the recording and 1 saves it.
class FakeAudition : public player::Audition {
public:
    INT_PTR DoModal() override {
        Call("audition.Run");
        return IDOK;
    }
    HWND GetSafeHwnd() const override { return nullptr; }
    void SetAudioConfig(AudioConfig*) override { Call("audition.SetAudioConfig"); }
    void SetLyricFile(const std::wstring& path) override { Call("audition.SetLyricFile " + Narrow(path)); }
    int Result() const override { return g_state.auditionResult; }
};

// Keeps what the player hands over for mixing, cutting and saving in lists of its own, where tests
// can compare whole structures. The record list and the upload queue are always empty and idle.
class FakeRecording : public player::Recording {
public:
    void LoadRecordList() override {}
    void SaveRecordList() override {}
    void CleanWorkFolder() override {}
    void StartUpload(const std::wstring&) override {}
    void RunUploadQueue() override { Call("uploads.Run"); }
    bool IsUploadBusy() override { return false; }
    std::optional<player::UploadListEntry> FirstRecord() override { return std::nullopt; }
    void MarkQueued(const std::wstring&) override {}
    std::optional<player::UploadListEntry> FirstQueued() override { return std::nullopt; }
    void SaveRecordInfo(const player::RecordingInfo& info) override { g_state.savedRecordings.push_back(info); }
    int OnUploadEvent(void*, int, int, int) override { return 0; }
    void CreateMixManager() override {}
    void DeleteMixManager() override {}
    // The job is kept before the planted success or failure is returned, so a test sees it in both
    // outcomes.
    bool RenderMusicVideo(kvwin::Wnd*, const player::MixJobPaths& job) override {
        g_state.mixJobs.push_back(job);
        return g_state.musicVideoMade;
    }
    std::unique_ptr<player::RecordClock> NewRecordClock() override { return nullptr; }
    std::unique_ptr<player::Audition> NewAudition(const std::wstring& video, kvwin::Wnd*) override {
        Call("audition.New " + Narrow(video));
        return std::make_unique<FakeAudition>();
    }
    // As the progress dialog does: it ends when the engine has written the mix.
    INT_PTR RunMixProgress(kvwin::Wnd*, int seconds, const std::wstring& title) override {
        Call("mixProgress " + std::to_string(seconds) + " " + Narrow(title));
        // The wait matters because the wave file is read afterwards and must be complete. It is
        // bounded, and IDOK is returned even if the mix has not finished in time.
        testing_support::WaitUntil([] { return GetRecMixState() == 0; }, 10000);
        return IDOK;
    }
    INT_PTR RunRingTone(kvwin::Wnd*, const std::wstring& wave) override {
        Call("ringTone " + Narrow(wave));
        return IDOK;
    }
    // Copies nothing: the two paths go into the log and the end position, in units of 100 ns, into
    // a list of its own so it can be compared as a number.
    bool CutWmvVideo(const std::wstring& source, const std::wstring& destination, long long end) override {
        Call("cut " + Narrow(source) + " " + Narrow(destination));
        g_state.cuts.push_back(end);
        return true;
    }
    // Succeeds for any file that opens and hands out 16 zero bytes, whatever the file holds. The
    // array comes from new[] and is the caller's to free. When the file cannot be opened the
    // caller's pointer is left as it was.
    bool LoadBitmapBits(const std::wstring& path, unsigned char** buffer) override {
        std::ifstream file(Narrow(path), std::ios::binary);
        if (!file) return false;
        *buffer = new unsigned char[16]();
        return true;
    }
};

// Remembers which menu is meant to be showing but has no pages. ShowMainMenu is logged because
// tests wait for it as the sign that an entry is over; showing the sing menu or hiding the menus
// changes the state without a log entry.
class FakeMenus : public player::Menus {
public:
    void ShowMainMenu() override {
        Call("menus.ShowMainMenu");
        m_state = player::kMenuStateMain;
    }
    void ShowSingMenu() override { m_state = player::kMenuStateSing; }
    void ShowMenuForPlayState() override {}
    void ToggleMenus() override {}
    void HideMenus() override { m_state = player::kMenuStateNone; }
    bool IsMenuPageVisible() override { return false; }
    CListBase* TopPage(int) override { return nullptr; }
    void HideTop(int stack) override { Call("menus.HideTop " + std::to_string(stack)); }
    void ShowTop(int) override {}
    void Push(CListBase*, int) override {}
    void Clear(int) override {}
    int MenuState() override { return m_state; }
    void SetMenuState(int state) override {
        Call("menus.State " + std::to_string(state));
        m_state = state;
    }
    HWND FocusPage() override { return nullptr; }
    void OpenSingMenu(bool) override {}
    // Returns no page, so the matching push receives null and only logs. The word "recording" in
    // the entry tells the two kinds of menu apart.
    CListBase* NewSingMenuPage(bool recording) override {
        Call(recording ? "menus.NewSingMenu recording" : "menus.NewSingMenu");
        return nullptr;
    }
    void PushSingMenuPage(CListBase*) override { Call("menus.PushSingMenuPage"); }
    void PopTop(int) override {}
    // The page passes to the menus with this call. No stack here could keep it, so it is deleted
    // at once instead of leaking.
    void OpenPage(CListBase* page, UINT, kvwin::Wnd*, int, int, const wchar_t*) override { delete page; }

private:
    int m_state = player::kMenuStateMain;
};

class FakeNotice : public player::NoticeWindow {
public:
    BOOL Create(kvwin::Wnd* parent) override { return m_window.MakePopup(parent->GetSafeHwnd()); }
    HWND GetSafeHwnd() const override { return m_window.GetSafeHwnd(); }
    // Notices are collected in order, so the last one is the text the member would be reading now.
    bool SetText(int, const std::wstring& text) override {
        g_state.notices.push_back(text);
        return true;
    }
    void SetDisplayTime(int) override {}
    void SetOpacity(int) override {}
    void RestartHideTimer() override {}
    int RecordHeight() const override { return 40; }

private:
    StandInWindow m_window;
};

class FakeMessageDialogs : public player::MessageDialogs {
public:
    std::unique_ptr<player::NoticeWindow> NewNotice(kvwin::Wnd*, const std::wstring&, int) override {
        return std::make_unique<FakeNotice>();
    }
    void ShowTipText(int, int, const std::wstring&, std::uint32_t) override {}
    // The question's name is logged and the planted answer returned, unlike RunNoticeOkCancel
    // below, which answers IDOK whatever the test has set.
    INT_PTR RunOkCancel(kvwin::Wnd*, const std::wstring& name) override {
        Call("question " + Narrow(name));
        return g_state.okCancelAnswer;
    }
    INT_PTR RunNoticeOkCancel(kvwin::Wnd*, const std::wstring& name, int) override {
        Call("notice " + Narrow(name));
        return IDOK;
    }
};

class FakeRecharge : public player::ModalWindow {
public:
    INT_PTR DoModal() override {
        Call("recharge");
        CKarvonaPlayerDlg* dialog = GetMainDialog();
        // Checked while the dialog is running, the only time the main dialog should point at it.
        // Tests pair this with a check that the pointer is null again afterwards.
        g_state.rechargeSawItself = dialog != nullptr && dialog->m_pRechargeDlg == this;
        return g_state.rechargeAnswer;
    }
    HWND GetSafeHwnd() const override { return nullptr; }
};

// Stands for the question whether a recording may be charged; any answer but the planted one would
// need a member at the keyboard.
class FakeDeduction : public player::DeductionDialog {
public:
    INT_PTR DoModal() override {
        Call("deduction");
        return g_state.deductionAnswer;
    }
    HWND GetSafeHwnd() const override { return nullptr; }
    std::wstring GetOrderText() const override { return L""; }
};

// The charge tip is answered directly, while recharge and deduction are handed out as objects that
// log themselves only when they are run, so creating one leaves no trace.
class FakeChargeDialogs : public player::ChargeDialogs {
public:
    INT_PTR RunChargeTips() override {
        Call("chargeTips");
        return g_state.chargeTipsAnswer;
    }
    std::unique_ptr<player::ModalWindow> NewRecharge() override { return std::make_unique<FakeRecharge>(); }
    std::unique_ptr<player::DeductionDialog> NewDeduction(kvwin::Wnd*) override { return std::make_unique<FakeDeduction>(); }
};

class FakeSongSelection : public player::SongSelection {
public:
    INT_PTR RunBackgroundChooser(kvwin::Wnd*) override {
        Call("backgroundChooser");
        // The real effect of choosing is kept: the mode goes into the app, where the recording
        // reads it. The answer is IDOK even for kBackgroundNone, so a recording without a
        // background is recognised by the mode and not by a cancelled dialog.
        if (CKarvonaPlayerApp* app = GetPlayerApp()) app->m_nBackgroundMode = g_state.chosenBackground;
        return IDOK;
    }
    void StoreSongListPage(const std::vector<SongRecord>&, CListBase*) override {}
    void StoreSingerListPage(const std::vector<player::SingerRecord>&, int) override {}
    // Logs only when records, a positive count and a summary are all there; a call that comes too
    // late therefore leaves no entry.
    void KeepScoredSong(const player::ScoreResult& result) override {
        // Kept while the engine's records are still there to copy.
        if (result.records != nullptr && result.recordCount > 0 && result.summary != nullptr)
            Call("selection.KeepScoredSong");
    }
};

}  // namespace

// Uses the system's Static class, so no window class has to be registered. WS_VISIBLE is left out,
// so nothing appears on screen during a test.
bool StandInWindow::MakeChild(HWND parent, UINT id) {
    return CreateEx(0, L"Static", L"", WS_CHILD, 0, 0, 16, 16, parent, id) != FALSE;
}

// "#32770" is the system's dialog class. For a popup the window passed in is the owner and not a
// parent, and no id is given.
bool StandInWindow::MakePopup(HWND owner) { return CreateEx(0, L"#32770", L"", WS_POPUP, 0, 0, 16, 16, owner) != FALSE; }

// COM asks that the out pointer be null when the interface is refused, so a caller that ignores
// the result does not use a stale one.
HRESULT FakeMediaControl::QueryInterface(REFIID, void** object) {
    if (object != nullptr) *object = nullptr;
    return E_NOINTERFACE;
}
HRESULT FakeMediaControl::Run() {
    Call("graph.Run");
    return S_OK;
}
HRESULT FakeMediaControl::Pause() {
    Call("graph.Pause");
    return S_OK;
}
HRESULT FakeMediaControl::Stop() {
    Call("graph.Stop");
    return S_OK;
}
HRESULT FakeMediaControl::StopWhenReady() {
    Call("graph.StopWhenReady");
    return S_OK;
}
// Reports state 0, which is stopped, whatever was called before; the sequence of Run, Pause and
// Stop is to be read from the log.
HRESULT FakeMediaControl::GetState(long, OAFilterState* state) {
    if (state != nullptr) *state = 0;
    return S_OK;
}

// Compares whole entries, so a call logged with arguments is counted only if they are given too:
// "video.OpenCamera" does not count "video.OpenCamera 0".
int FakeState::CountOf(const std::string& call) const {
    int count = 0;
    for (const std::string& seen : calls) count += seen == call ? 1 : 0;
    return count;
}

// Matches the beginning of an entry, which suits calls whose arguments do not matter. End the
// prefix with a space to keep a longer name from matching.
bool FakeState::Saw(const std::string& prefix) const {
    for (const std::string& seen : calls) {
        if (seen.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// The static's initialiser runs once, on the first call, and moves the fakes into the player. A
// test therefore has to reach Fakes before the player uses a neighbour; ResetFakes alone does not
// install them. The reference returned stays good across resets, because the state is assigned in
// place.
FakeState& Fakes() {
    static const bool installed = [] {
        player::Neighbours parts;
        parts.singingView = std::make_unique<FakeSingingView>();
        parts.songSelection = std::make_unique<FakeSongSelection>();
        parts.recording = std::make_unique<FakeRecording>();
        parts.menus = std::make_unique<FakeMenus>();
        parts.messageDialogs = std::make_unique<FakeMessageDialogs>();
        parts.chargeDialogs = std::make_unique<FakeChargeDialogs>();
        player::InstallNeighbours(std::move(parts));
        return true;
    }();
    (void)installed;
    return g_state;
}

void ResetFakes() {
    // The count follows objects that may still be alive across a reset. If it were set to 0 with
    // one curve living, that curve's destructor would take it to -1 and spoil the next check.
    const int live = g_state.livePitchCurves;
    g_state = FakeState{};
    g_state.livePitchCurves = live;
}

}  // namespace playertest
