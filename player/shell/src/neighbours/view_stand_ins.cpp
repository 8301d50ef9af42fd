// Stand-ins of the singing view, the song selection and the recording side.
#include "stand_ins.h"

namespace player::stand_in {

namespace {

// Each maker gives null, so a caller has to test for a lyric window, video player, pitch curve or
// key panel before using it.
class NoSingingView : public SingingView {
public:
    std::unique_ptr<LyricWindow> NewLyricWindow() override { return nullptr; }
    std::unique_ptr<VideoPlayer> NewVideoPlayer() override { return nullptr; }
    std::unique_ptr<PitchCurve> NewPitchCurve() override { return nullptr; }
    // The score is not shown; the caller gets the same answer as from a cancelled window.
    INT_PTR RunScoreWindow(kvwin::Wnd*, const ScoreResult&) override { return IDCANCEL; }
    std::unique_ptr<KeyChoicePanel> NewKeyChoice(kvwin::Wnd*) override { return nullptr; }
};

// Rows handed over here are dropped, so a page that is told afterwards that its data has come
// finds nothing new stored.
class NoSongSelection : public SongSelection {
public:
    INT_PTR RunBackgroundChooser(kvwin::Wnd*) override { return IDCANCEL; }
    void StoreSongListPage(const std::vector<SongRecord>&, CListBase*) override {}
    void StoreSingerListPage(const std::vector<SingerRecord>&, int) override {}
};

// A recording side with no records, which is enough to stop the main dialog early: ResumeUploads()
// returns when FirstRecord() is empty.
class NoRecording : public Recording {
public:
    void LoadRecordList() override {}
    void SaveRecordList() override {}
    void CleanWorkFolder() override {}
    void StartUpload(const std::wstring&) override {}
    void RunUploadQueue() override {}
    // Not busy, yet FirstQueued() is empty as well, so OnUploadQueue() passes its first test and
    // returns at the second, before it calls the upload interface.
    bool IsUploadBusy() override { return false; }
    std::optional<UploadListEntry> FirstRecord() override { return std::nullopt; }
    void MarkQueued(const std::wstring&) override {}
    std::optional<UploadListEntry> FirstQueued() override { return std::nullopt; }
    void SaveRecordInfo(const RecordingInfo&) override {}
    int OnUploadEvent(void*, int, int, int) override { return 0; }
    void CreateMixManager() override {}
    void DeleteMixManager() override {}
    void RenderMusicVideo(kvwin::Wnd*, const MixJobPaths&) override {}
    // Null makes ShowRecordTimer() return before it creates or starts a clock, and it asks again
    // the next time.
    std::unique_ptr<RecordClock> NewRecordClock() override { return nullptr; }
    std::unique_ptr<Audition> NewAudition(const std::wstring&, kvwin::Wnd*) override { return nullptr; }
    INT_PTR RunMixProgress(kvwin::Wnd*, int, const std::wstring&) override { return IDCANCEL; }
    INT_PTR RunRingTone(kvwin::Wnd*, const std::wstring&) override { return IDCANCEL; }
    bool CutWmvVideo(const std::wstring&, const std::wstring&, long long) override { return false; }
    bool LoadBitmapBits(const std::wstring&, unsigned char** buffer) override {
        // The caller's pointer is cleared along with the false result, so it cannot be left
        // pointing at old bits. A null buffer is accepted.
        if (buffer) *buffer = nullptr;
        return false;
    }
};

}  // namespace

// Ownership goes to the caller; nothing is shared between two objects made here.
std::unique_ptr<SingingView> NewSingingView() { return std::make_unique<NoSingingView>(); }
std::unique_ptr<SongSelection> NewSongSelection() { return std::make_unique<NoSongSelection>(); }
std::unique_ptr<Recording> NewRecording() { return std::make_unique<NoRecording>(); }

}  // namespace player::stand_in
