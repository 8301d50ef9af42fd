// What the player's shell uses of the recording side: the upload queue and record list,
// the upload events, the mix queue, the recording clock, the dialogs that follow a
// recording, and the picture and video helpers of the recording entry. The recording
// side implements this class and the program's main installs it (neighbours.h); until
// then a stand-in keeps no records, makes no windows and answers IDCANCEL.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kvwin/types.h"
#include "player/neighbours/modal_window.h"

namespace kvwin {
class Wnd;
}
class AudioConfig;
class CListBase;

namespace player {

// A recording of the upload queue as the main dialog sees it.
struct UploadListEntry {
    std::wstring fileKey;
    int uploadId = 0;        // 0 until the upload service gave one
    std::wstring filePath;   // the music video that is uploaded
    bool queued = false;     // its uploading flag
};

// The recording clock (CRecordTimer, dialog 165), a page of the main dialog.
class RecordClock {
public:
    virtual ~RecordClock() = default;
    virtual BOOL Create(kvwin::Wnd* parent) = 0;
    virtual CListBase& Page() = 0;
    // Seconds back to 0, redrawn, the one-second timer started.
    virtual void Start() = 0;
    // Redrawn and the timer restarted without resetting the time.
    virtual void Resume() = 0;
    // The one-second timer stopped (a paused song).
    virtual void Pause() = 0;
    // The running flag cleared, the timer stopped and the clock hidden (a recording ended).
    virtual void Halt() = 0;
};

// The audition (CRecordAudition), kept by the recording entry while it runs so that the
// account flags reach it: its result after the modal run is 1 save, 2 ring tone,
// anything else discard.
class Audition : public ModalWindow {
public:
    virtual void SetAudioConfig(AudioConfig* config) = 0;
    virtual void SetLyricFile(const std::wstring& path) = 0;
    virtual int Result() const = 0;
};

// The music video job of a saved recording (WavWmvMix), queued on the mix queue.
struct MixJobPaths {
    std::wstring video;
    std::wstring audio;
    std::wstring lyrics;
    std::wstring output;
};

// A saved recording handed to the upload queue (UploadRecord).
struct RecordingInfo {
    std::wstring fileKey;
    std::wstring songName;
    std::wstring songId;
    std::wstring pinyin;
    int recMode = 0;
    long long recordTime = 0;   // seconds since 1970 of the recording's start
    int totalSeconds = 0;
    std::wstring wavePath;
    std::wstring videoPath;
    std::wstring lyricPath;
    std::wstring musicVideoPath;
    int weightedScore = 0;
    int pitchScore = 0;
    int emotionScore = 0;
    int beatScore = 0;
};

class Recording {
public:
    virtual ~Recording() = default;

    // The upload queue and the record list of the member (CUploadManager).
    virtual void LoadRecordList() = 0;
    virtual void SaveRecordList() = 0;
    virtual void CleanWorkFolder() = 0;
    virtual void StartUpload(const std::wstring& fileKey) = 0;
    virtual void RunUploadQueue() = 0;
    // The busy flag, read under the queue's lock.
    virtual bool IsUploadBusy() = 0;
    virtual std::optional<UploadListEntry> FirstRecord() = 0;
    virtual void MarkQueued(const std::wstring& fileKey) = 0;
    // The first recording marked queued.
    virtual std::optional<UploadListEntry> FirstQueued() = 0;
    // Stores a copy of the saved recording under its key in both record maps.
    virtual void SaveRecordInfo(const RecordingInfo& info) = 0;

    // The upload service's events (UploadEventCallback), on a network thread.
    virtual int OnUploadEvent(void* data, int count, int event, int result) = 0;

    // The one mix queue (CMixManager): made at start, deleted at exit once the engine stopped.
    virtual void CreateMixManager() = 0;
    virtual void DeleteMixManager() = 0;
    // Queues the job and starts the worker when none runs; runs the progress dialog of
    // the music video (CRecordMixDlg), then stops the worker, waits for it without limit
    // while answering the sends to this thread (kvwin::JoinServingSends, so the lobby is
    // answered during a render) and clears the jobs.
    virtual void RenderMusicVideo(kvwin::Wnd* parent, const MixJobPaths& job) = 0;

    // Null when the recording side makes none; the shell then does without.
    virtual std::unique_ptr<RecordClock> NewRecordClock() = 0;
    virtual std::unique_ptr<Audition> NewAudition(const std::wstring& videoPath, kvwin::Wnd* parent) = 0;
    // The progress of the engine writing a mix (CMakeWavProg), run modally until written.
    virtual INT_PTR RunMixProgress(kvwin::Wnd* parent, int totalSeconds, const std::wstring& title) = 0;
    // The ring tone maker (CDlgMakeRing) on the wave; IDOK when a ring tone was made.
    virtual INT_PTR RunRingTone(kvwin::Wnd* parent, const std::wstring& wavePath) = 0;

    // Copies the source's video into a new file up to the end time (100 ns units).
    virtual bool CutWmvVideo(const std::wstring& source, const std::wstring& destination, long long endTime100ns) = 0;
    // A bitmap file's headers and bits in a new buffer (freed with delete[]); false when
    // the file cannot be read.
    virtual bool LoadBitmapBits(const std::wstring& path, unsigned char** buffer) = 0;
};

inline constexpr UINT kRecordClockTemplate = 165;

}  // namespace player
