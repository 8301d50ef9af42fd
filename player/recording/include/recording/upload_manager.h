// The member's saved recordings and their uploads (CUploadManager): a list ordered by key,
// kept in the record list file, uploaded one at a time in resumable blocks through the
// upload service, and announced in the member's albums once the service reports where it
// keeps the file. The album dialog shows the list and pauses, resumes and deletes uploads.
//
// Every operation takes the queue's lock itself, and no call into the upload service, no
// message box and no announcement is made while it is held: the service may call back on
// another thread that needs the lock, and its transfer start waits for a running
// transfer. Records are handed out as copies.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kvwin/types.h"
#include "player/main_dialog_messages.h"
#include "player/utf16_order.h"

class CUploadInterface;

// One saved recording with its upload state (UploadRecord).
class UploadRecord {
public:
    // Empty texts, zero numbers and the current time as the record time.
    UploadRecord();

    std::wstring GetSongName() const { return SongName; }
    // The record time as local time "%Y-%m-%d %H:%M:%S"; empty when it cannot be converted.
    std::wstring GetRecordTimeText() const;

    std::wstring FileKey;      // the recording's time-stamped name: key order is recording order
    std::wstring wavePath;     // the saved mix; not in the list file
    std::wstring videoPath;    // the recording's video; not in the list file
    std::wstring FilePath;     // the music video that is uploaded
    std::wstring lyricPath;    // not in the list file
    std::int32_t FileBlockTotal = 0;
    std::int64_t recordTime = 0;    // seconds since 1970 (UTC) of the recording's start
    std::int32_t RecMode = 0;       // the recording's background mode
    std::int32_t FileuploadID = 0;  // 0: none asked for yet
    std::wstring UploadUrl;
    std::wstring SongName;
    std::wstring SongID;
    std::wstring Pinyin;
    std::int32_t ScoreOfPitch = 0;
    std::int32_t ScoreOfGVolShape = 0;
    std::int32_t ScoreOfBeatOn = 0;
    std::int32_t Weighted_Score = 0;
    std::int32_t uploading = 0;          // an upload id is asked for or blocks are being sent
    std::int32_t FiletotalRecTime = 0;   // seconds
    std::int32_t FileUploadPackets = 0;  // the last block the service acknowledged
    std::int32_t uploadAttempts = 0;     // upload ids asked for since the start; not in the file
};

// Where the queue keeps its files and what it talks to. The providers are read when they
// are needed (the member's session comes after the queue is made), the interface and
// windows from any thread.
struct UploadManagerSetup {
    // The record list file; empty: the member has no list (no file is read or written).
    std::function<std::wstring()> recordListPath;
    // The folder of recordings and of the engine's work files.
    std::function<std::wstring()> recordFolder;
    std::function<CUploadInterface*()> uploadInterface;
    // The main dialog, told to resume the marked upload (UM_UPLOAD_QUEUE).
    std::function<HWND()> mainWindow;
    // The announcement of the current upload in the member's albums.
    std::function<void()> submitAlbumInfo;
    // A message box with an OK button, on the thread of the event that needs it.
    std::function<void(const wchar_t* text)> messageBox;
    // How long a network thread waits before the main dialog resumes an upload.
    int resumeDelayMs = 1000;
};

class CUploadManager {
public:
    explicit CUploadManager(UploadManagerSetup setup);
    virtual ~CUploadManager();
    CUploadManager(const CUploadManager&) = delete;
    CUploadManager& operator=(const CUploadManager&) = delete;

    // The record list file: empties the list, then reads the file (a missing, damaged or
    // hostile file leaves it empty or without the records it cannot vouch for).
    void LoadRecordList();
    // Writes the whole list over the file; false when it could not be written (the old
    // file then stays as it was).
    bool SaveRecordList();
    // SaveRecordList; the key is not used. 1.
    int Save(const std::wstring& key);

    // Copies of records; false or nothing when absent.
    bool GetRecord(const std::wstring& key, UploadRecord& record) const;
    std::optional<UploadRecord> FindRecord(const std::wstring& key) const;
    // The first record in key order whose uploading flag is set.
    std::optional<UploadRecord> GetCurrentUpload() const;
    std::optional<UploadRecord> FirstRecord() const;
    std::vector<std::wstring> Keys() const;
    std::size_t Count() const;

    // A new recording (or a record replaced under its key).
    void PutRecord(const UploadRecord& record);
    // The uploading flag of a record set, or cleared with its acknowledged blocks.
    void MarkUploading(const std::wstring& key);
    void ClearUploading(const std::wstring& key);

    int IsBusy() const;
    int SetBusy(int busy);

    // Asks for an upload id of the record when nothing runs and it is not uploading; the
    // queue is busy afterwards, also when its file is gone.
    void StartUpload(const std::wstring& key);
    // When nothing runs: resumes or starts the first record that can go (a record whose
    // file is gone is passed over); nothing while a record is marked uploading.
    void RunUploadQueue();

    // Deletes the record's files (video, wave, lyrics, music video), the engine's "*.pcm"
    // work files, and the record. 1, also for a key that is not in the list.
    int DeleteRecord(const std::wstring& key);
    // The record folder's work files ("*.pcm", "*.wav", "*.txt", "*.kvcr*"); the videos,
    // music videos, lyric files, ring tones and photo albums stay. 1.
    int CleanWorkFolder();
    // Moves a made ring tone into the record folder as "<letter>-<name>.mp3", never over
    // a file of that name; false (the made file stays where it was) when it could not.
    // Ring tones are not recordings: they join no list.
    bool AddRingTone(char letter, const std::wstring& name, const std::wstring& madePath, int seconds);

    // The upload service's events (UploadEventCallback), on its threads; returns result.
    int OnUploadEvent(void* data, int count, int event, int result);

    // The album dialog's window while it is open (null when closed): progress is posted
    // to the window, never through a page object another thread may delete.
    void SetAlbumWindow(HWND window) { m_albumWindow.store(window); }
    HWND AlbumWindow() const { return m_albumWindow.load(); }

private:
    using RecordMap = std::map<std::wstring, UploadRecord, Utf16Less>;
    // What a start decided under the lock, done after it.
    struct Start {
        enum class Kind { None, RequestId, Transfer } kind = Kind::None;
        std::wstring extension;
        std::wstring filePath;
        std::wstring key;
        int uploadId = 0;
    };
    Start TakeForRequest(UploadRecord& record);
    void Carry(const Start& start);
    UploadRecord* FindByUploadId(int uploadId);   // under m_lock
    UploadRecord* FirstUploading();               // under m_lock
    void PostToMainWindow(UINT message);
    void PostProgress();
    void TellMember(const wchar_t* text);
    void OnUploadIdGranted(void* data, int count);
    void OnTransferReply(void* data, int result);

    const UploadManagerSetup m_setup;
    mutable std::mutex m_lock;
    RecordMap m_records;     // guarded by m_lock
    int m_busy = 0;          // guarded by m_lock
    std::atomic<HWND> m_albumWindow{nullptr};
};

// The process's one queue, read from the application's session and folders, announcing
// through the network results (made on first use).
CUploadManager& TheUploadManager();

// The record list file of a member: the program folder's "Data/<user id>_File.xml"; empty
// for a user id that is not plain digits (it would name some other file).
std::wstring RecordListPath(const std::wstring& programFolder, const std::wstring& userId);
