// The recording side behind player::Recording: the upload queue, the mix queue and the
// render, the dialogs after a recording, the recording clock and the picture and video
// helpers of the recording entry.
#include "recording/player_recording.h"

#include <filesystem>
#include <system_error>

#include "cut_wmv_video.h"
#include "karvo/text_codec.h"
#include "kvwin/msgbox.h"
#include "make_ring_dlg.h"
#include "make_wav_prog.h"
#include "mix_manager.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/neighbours.h"
#include "player/player_net_results.h"
#include "record_audition.h"
#include "record_mix_dlg.h"
#include "record_timer.h"
#include "recording/photo_album.h"
#include "recording/upload_manager.h"
#include "uikit/kit_utilities.h"
#include "wav_wmv_mix.h"

namespace {

// Adapts the timer window to the player's clock interface. The window object exists only after
// Create, and the other methods use it without a check, so Create has to come first.
class RecordClockWindow : public player::RecordClock {
public:
    BOOL Create(kvwin::Wnd* parent) override {
        m_timer = std::make_unique<CRecordTimer>(parent);
        return m_timer->Create(CRecordTimer::IDD, parent);
    }
    CListBase& Page() override { return *m_timer; }
    void Start() override { m_timer->Start(); }
    void Resume() override { m_timer->Resume(); }
    void Pause() override { m_timer->StopCounting(); }
    // Goes further than Pause: the count is reset and the window hidden as well.
    void Halt() override {
        m_timer->ResetCount();
        m_timer->StopCounting();
        m_timer->ShowWindow(SW_HIDE);
    }

private:
    std::unique_ptr<CRecordTimer> m_timer;
};

// Passes the player's audition calls on to the dialog, which it holds by value, so the dialog
// object lives exactly as long as this one.
class AuditionWindow : public player::Audition {
public:
    AuditionWindow(const std::wstring& videoPath, kvwin::Wnd* parent) : m_dialog(videoPath, parent) {}
    INT_PTR DoModal() override { return m_dialog.DoModal(); }
    HWND GetSafeHwnd() const override { return m_dialog.GetSafeHwnd(); }
    void SetAudioConfig(AudioConfig* config) override { m_dialog.SetAudioConfig(config); }
    void SetLyricFile(const std::wstring& path) override { m_dialog.SetLyricFile(path); }
    int Result() const override { return m_dialog.Result(); }

private:
    CRecordAudition m_dialog;
};

// The album announcement's view of the upload queue: once the service stores an upload,
// the current recording is announced in the member's albums, then its files go.
class AlbumUploadsView : public player::UploadQueueView {
public:
    std::optional<player::AlbumUpload> GetCurrentUpload() override {
        // No current upload is a normal state and is passed on as an empty optional.
        const std::optional<UploadRecord> record = TheUploadManager().GetCurrentUpload();
        if (!record) return std::nullopt;
        player::AlbumUpload upload;
        upload.fileKey = record->FileKey;
        upload.songId = record->SongID;
        upload.songName = record->SongName;
        upload.pinyin = record->Pinyin;
        upload.recMode = record->RecMode;
        upload.uploadUrl = record->UploadUrl;
        upload.totalRecSeconds = record->FiletotalRecTime;
        upload.filePath = record->FilePath;
        upload.videoPath = record->videoPath;
        upload.weightedScore = record->Weighted_Score;
        // The score names differ on the two sides: ScoreOfGVolShape is the feeling score here and
        // the emotion score in SaveRecordInfo, and ScoreOfBeatOn is the rhythm score here and the
        // beat score there.
        upload.feelingScore = record->ScoreOfGVolShape;
        upload.pitchScore = record->ScoreOfPitch;
        upload.rhythmScore = record->ScoreOfBeatOn;
        upload.recordTimeText = record->GetRecordTimeText();
        upload.uploadId = record->FileuploadID;
        return upload;
    }
    void ClearUploading(const std::wstring& fileKey) override { TheUploadManager().ClearUploading(fileKey); }
    void Save() override { TheUploadManager().SaveRecordList(); }
    void DeleteRecord(const std::wstring& fileKey) override { TheUploadManager().DeleteRecord(fileKey); }
    void SetBusy(bool busy) override { TheUploadManager().SetBusy(busy ? 1 : 0); }
    void RunUploadQueue() override { TheUploadManager().RunUploadQueue(); }
};

// The application object may not exist, in which case the kit's own application font is used.
std::wstring AltFontName() {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    return app != nullptr ? app->GetAltFontName() : uikit::GetApplicationFontName();
}

// Joins the player's recording interface to the classes that do the work. Upload state lives in
// the single manager behind TheUploadManager, while the mix queue belongs to this object and
// exists only between CreateMixManager and DeleteMixManager.
class PlayerRecording : public player::Recording {
public:
    void LoadRecordList() override { TheUploadManager().LoadRecordList(); }
    void SaveRecordList() override { TheUploadManager().SaveRecordList(); }
    void CleanWorkFolder() override { TheUploadManager().CleanWorkFolder(); }
    void StartUpload(const std::wstring& fileKey) override { TheUploadManager().StartUpload(fileKey); }
    void RunUploadQueue() override { TheUploadManager().RunUploadQueue(); }
    bool IsUploadBusy() override { return TheUploadManager().IsBusy() != 0; }
    std::optional<player::UploadListEntry> FirstRecord() override { return Entry(TheUploadManager().FirstRecord()); }
    // What this interface calls queued is what the manager calls uploading: this sets the mark,
    // and FirstQueued asks for the manager's current upload.
    void MarkQueued(const std::wstring& fileKey) override { TheUploadManager().MarkUploading(fileKey); }
    std::optional<player::UploadListEntry> FirstQueued() override { return Entry(TheUploadManager().GetCurrentUpload()); }

    // Starts from a fresh record, so the upload address, the upload id and the uploading mark keep
    // their defaults.
    void SaveRecordInfo(const player::RecordingInfo& info) override {
        UploadRecord record;
        record.FileKey = info.fileKey;
        record.SongName = info.songName;
        record.SongID = info.songId;
        record.Pinyin = info.pinyin;
        record.RecMode = info.recMode;
        record.recordTime = info.recordTime;
        record.FiletotalRecTime = info.totalSeconds;
        record.wavePath = info.wavePath;
        record.videoPath = info.videoPath;
        record.lyricPath = info.lyricPath;
        // FilePath is the finished music video and videoPath the recorded picture. The upload list
        // entries carry FilePath.
        record.FilePath = info.musicVideoPath;
        record.Weighted_Score = info.weightedScore;
        record.ScoreOfPitch = info.pitchScore;
        record.ScoreOfGVolShape = info.emotionScore;
        record.ScoreOfBeatOn = info.beatScore;
        TheUploadManager().PutRecord(record);
    }

    player::UploadQueueView* AlbumUploads() override { return &m_albumUploads; }

    int OnUploadEvent(void* data, int count, int event, int result) override {
        return TheUploadManager().OnUploadEvent(data, count, event, result);
    }

    void CreateMixManager() override { m_mix = std::make_unique<CMixManager>(); }
    void DeleteMixManager() override { m_mix.reset(); }

    // Blocks in the progress dialog while the worker makes the video, then judges the job. Without
    // a mix manager it returns false and touches no file.
    bool RenderMusicVideo(kvwin::Wnd* parent, const player::MixJobPaths& job) override {
        if (!m_mix) return false;
        auto mix = std::make_unique<WavWmvMix>(job.video, job.audio, job.lyrics, job.output, 0, AltFontName());
        // The queue takes over the job, and this plain pointer remains for the dialog and for the
        // check after it. It must not be used once the jobs are cleared.
        IMix* watched = mix.get();
        if (m_mix->Queue(std::move(mix))) {
            CRecordMixDlg progress(parent);
            progress.SetJob(watched);
            progress.DoModal();
        }
        // The order matters: the worker is stopped, then the job's outcome is read, and only then
        // are the jobs cleared.
        m_mix->StopWorker();
        // Both tests are needed, because a failed job also ends. One aborted at 63 percent has
        // ended but does not count as made, and neither does one that had not ended when the
        // worker was stopped.
        const bool made = watched->HasEnded() && watched->GetProgress() >= 100;
        m_mix->ClearJobs();
        if (!made) {
            // What a failed job wrote is no music video.
            std::error_code error;
            // The overload with an error code does not throw on a file system error, and a job
            // that failed before it created its file leaves nothing to remove.
            std::filesystem::remove(std::filesystem::path(karvo::WideToUtf8(job.output)), error);
        }
        return made;
    }

    // Gives the clock without its window; the caller still has to call Create on it.
    std::unique_ptr<player::RecordClock> NewRecordClock() override { return std::make_unique<RecordClockWindow>(); }

    std::unique_ptr<player::Audition> NewAudition(const std::wstring& videoPath, kvwin::Wnd* parent) override {
        return std::make_unique<AuditionWindow>(videoPath, parent);
    }

    // The parent is not used. The range is in seconds, so a recording of 240 seconds runs from 0
    // to 240, and the dialog's result is returned unchanged.
    INT_PTR RunMixProgress(kvwin::Wnd*, int totalSeconds, const std::wstring& title) override {
        CMakeWavProg progress;
        progress.SetRange(0, totalSeconds);
        progress.SetEnginePoll(true);
        progress.SetTitle(title);
        return progress.DoModal();
    }

    INT_PTR RunRingTone(kvwin::Wnd* parent, const std::wstring& wavePath) override {
        CDlgMakeRing maker(parent, TheUploadManager(),
                           [](kvwin::Wnd* owner) { return player::TheSongSelection().RunLetterChoice(owner); });
        maker.SetAutoHide(0, 5000);
        maker.SetWavePath(wavePath);
        return maker.DoModal();
    }

    bool CutWmvVideo(const std::wstring& source, const std::wstring& destination, long long endTime100ns) override {
        // The leading :: is needed, since the plain name would find this method and call it again;
        // LoadBitmapBits below has the same need. The end time is in units of 100 ns, so 90
        // seconds are 900,000,000.
        return SUCCEEDED(::CutWmvVideo(source, destination, endTime100ns));
    }

    bool LoadBitmapBits(const std::wstring& path, unsigned char** buffer) override { return ::LoadBitmapBits(path, buffer); }

private:
    // The values are given by position, so their order must match the fields of UploadListEntry.
    // An absent record stays absent.
    static std::optional<player::UploadListEntry> Entry(const std::optional<UploadRecord>& record) {
        if (!record) return std::nullopt;
        return player::UploadListEntry{record->FileKey, record->FileuploadID, record->FilePath, record->uploading != 0};
    }

    std::unique_ptr<CMixManager> m_mix;
    AlbumUploadsView m_albumUploads;
};

}  // namespace

// The manager is built on the first call and shared by all callers after that. Its setup holds
// functions instead of values, so it can be built before the application object exists.
CUploadManager& TheUploadManager() {
    static CUploadManager manager([] {
        UploadManagerSetup setup;
        setup.recordListPath = [] {
            const CKarvonaPlayerApp* app = GetPlayerApp();
            // The user id is read at each call, so the list path follows a change of user. Without
            // an application object the path is empty.
            return app != nullptr ? RecordListPath(GetExeFolder(), app->m_strUserID) : std::wstring();
        };
        setup.recordFolder = [] {
            const CKarvonaPlayerApp* app = GetPlayerApp();
            return app != nullptr ? app->m_strRecordFolder : std::wstring();
        };
        setup.uploadInterface = [] {
            const CKarvonaPlayerApp* app = GetPlayerApp();
            // Null without an application object, so a caller of this function has to expect null.
            return app != nullptr ? app->m_pUploadInterface : nullptr;
        };
        setup.mainWindow = [] { return GetMainDialogWindow(); };
        setup.submitAlbumInfo = [] { player::TheNetResults().SubmitAlbumInfo(); };
        setup.messageBox = [](const wchar_t* text) { ::AfxMessageBox(text, MB_OK); };
        return setup;
    }());
    return manager;
}

// Each call gives a separate object with its own mix queue, but all of them work on the same
// upload manager.
std::unique_ptr<player::Recording> NewPlayerRecording() { return std::make_unique<PlayerRecording>(); }
