// The queue's list and its starts: the record list file, lookups, and the decisions of
// what uploads next, made under the lock and carried out after it.
#include "recording/upload_manager.h"

#include <sys/stat.h>

#include <ctime>
#include <cwchar>

#include "karvo/outside_file.h"
#include "karvo/replace_file.h"
#include "karvo/text_codec.h"
#include "karvonet/upload_interface.h"
#include "kvwin/queue.h"
#include "record_list_file.h"

namespace {

// stat follows links, unlike the lstat in IsFileOfRecordFolder, so a link to a regular file counts
// here. An empty path, a folder or a failed stat counts as no file.
bool FileExists(const std::wstring& path) {
    struct stat info {};
    return !path.empty() && ::stat(karvo::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ".wmv" of "/a/b.c/dEnd.wmv": the extension with its dot, empty without one.
std::wstring ExtensionOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.find_last_of(L'.');
    // A dot before the last separator belongs to a folder name: in "/a/b.c/song" the dot is at 4
    // and the slash at 6, so there is no extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    return path.substr(dot);
}

}  // namespace

// A new record is stamped with the current time; reading a list overwrites it when the task has a
// valid Time.
UploadRecord::UploadRecord() : recordTime(static_cast<std::int64_t>(std::time(nullptr))) {}

std::wstring UploadRecord::GetRecordTimeText() const {
    const std::time_t time = static_cast<std::time_t>(recordTime);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return {};
    wchar_t text[64];
    // A return of 0 leaves the buffer's contents unspecified, so it must not be turned into a
    // string.
    if (std::wcsftime(text, 64, L"%Y-%m-%d %H:%M:%S", &local) == 0) return {};
    return text;
}

// The id becomes part of a file name, so only the digits 0 to 9 are taken; a separator or ".."
// can't lead out of Data. Id "123" in "/opt/k" gives "/opt/k/Data/123_File.xml". The empty result
// means no list file, and loading and saving both treat it so.
std::wstring RecordListPath(const std::wstring& programFolder, const std::wstring& userId) {
    if (userId.empty() || userId.size() > 20) return {};
    for (wchar_t c : userId)
        if (c < L'0' || c > L'9') return {};
    return programFolder + L"/Data/" + userId + L"_File.xml";
}

CUploadManager::CUploadManager(UploadManagerSetup setup) : m_setup(std::move(setup)) {}

CUploadManager::~CUploadManager() = default;

// Replaces the list in memory and doesn't merge: with no path or an unreadable file it ends up
// empty. Reading and parsing happen before the lock is taken, so other threads don't wait for the
// disk.
void CUploadManager::LoadRecordList() {
    const std::wstring path = m_setup.recordListPath ? m_setup.recordListPath() : std::wstring();
    recording::RecordList read;
    if (!path.empty()) {
        const std::optional<std::string> bytes =
            karvo::ReadOutsideFile(karvo::WideToUtf8(path), recording::kRecordListFileCap);
        if (bytes) read = recording::ReadRecordList(*bytes, m_setup.recordFolder ? m_setup.recordFolder() : L"");
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_records = std::move(read);
}

// Takes m_lock itself, and std::mutex is not recursive, so a caller already holding it would
// deadlock. False means no path, no text or a failed replacement.
bool CUploadManager::SaveRecordList() {
    const std::wstring path = m_setup.recordListPath ? m_setup.recordListPath() : std::wstring();
    if (path.empty()) return false;
    // Written under the lock, so two saves never land in the other order.
    std::lock_guard<std::mutex> guard(m_lock);
    const std::string text = recording::RecordListText(m_records);
    return !text.empty() && karvo::ReplaceFileWhole(karvo::WideToUtf8(path), text, karvo::FileFlush::Cached);
}

// The argument is unused and the result is 1 whatever the save gave; SaveRecordList is the one
// that reports the outcome.
int CUploadManager::Save(const std::wstring&) {
    SaveRecordList();
    return 1;
}

// Hands out a copy made under the lock, so the caller can use it while workers change the list.
// When the key is unknown, record is left as it was.
bool CUploadManager::GetRecord(const std::wstring& key, UploadRecord& record) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_records.find(key);
    if (found == m_records.end()) return false;
    record = found->second;
    return true;
}

std::optional<UploadRecord> CUploadManager::FindRecord(const std::wstring& key) const {
    UploadRecord record;
    if (!GetRecord(key, record)) return std::nullopt;
    return record;
}

// Finds the first marked record in key order, as FirstUploading does, but locks and returns a
// copy.
std::optional<UploadRecord> CUploadManager::GetCurrentUpload() const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [key, record] : m_records)
        if (record.uploading) return record;
    return std::nullopt;
}

// First by key, not by recording time.
std::optional<UploadRecord> CUploadManager::FirstRecord() const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_records.empty()) return std::nullopt;
    return m_records.begin()->second;
}

// A snapshot: a record may be deleted once the lock is released, so a later lookup by one of these
// keys can fail.
std::vector<std::wstring> CUploadManager::Keys() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::wstring> keys;
    keys.reserve(m_records.size());
    for (const auto& [key, record] : m_records) keys.push_back(key);
    return keys;
}

std::size_t CUploadManager::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_records.size();
}

// Overwrites the whole record under its key, including upload id, progress and the uploading flag,
// so a stale copy put back undoes what the workers wrote meanwhile.
void CUploadManager::PutRecord(const UploadRecord& record) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_records.insert_or_assign(record.FileKey, record);
}

void CUploadManager::MarkUploading(const std::wstring& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_records.find(key);
    if (found != m_records.end()) found->second.uploading = 1;
}

// Resets the acknowledged block count along with the flag, but leaves m_busy and the upload id
// alone.
void CUploadManager::ClearUploading(const std::wstring& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_records.find(key);
    if (found == m_records.end()) return;
    found->second.uploading = 0;
    found->second.FileUploadPackets = 0;
}

int CUploadManager::IsBusy() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_busy;
}

int CUploadManager::SetBusy(int busy) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_busy = busy;
    return 1;
}

// Under m_lock: the record goes to "requesting" when its file is there.
CUploadManager::Start CUploadManager::TakeForRequest(UploadRecord& record) {
    Start start;
    // The untouched Start tells the caller that nothing was taken; the record's flag and attempt
    // count stay unchanged.
    if (!FileExists(record.FilePath)) return start;
    record.uploading = 1;
    ++record.uploadAttempts;
    start.kind = Start::Kind::RequestId;
    start.extension = ExtensionOf(record.FilePath);
    start.filePath = record.FilePath;
    // The key travels with the request because the grant event finds its record by it.
    start.key = record.FileKey;
    return start;
}

// Runs after m_lock is released, since the service's event handlers take that lock too. Start
// holds copies of the path and key, so the record may be changed or deleted in between.
void CUploadManager::Carry(const Start& start) {
    if (start.kind == Start::Kind::None) return;
    CUploadInterface* uploads = m_setup.uploadInterface ? m_setup.uploadInterface() : nullptr;
    if (uploads == nullptr) return;
    if (start.kind == Start::Kind::RequestId) {
        uploads->RequestUploadID(start.extension.c_str(), start.filePath.c_str(), start.key.c_str());
    } else {
        uploads->SongFileUpload(start.uploadId, karvo::WideToUtf8(start.filePath));
    }
}

void CUploadManager::StartUpload(const std::wstring& key) {
    Start start;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // m_busy is tested and set within one locked section, so two threads can't both begin an
        // upload.
        if (m_busy) return;
        const auto found = m_records.find(key);
        if (found == m_records.end() || found->second.uploading) return;
        start = TakeForRequest(found->second);
        m_busy = 1;
    }
    Carry(start);
}

// Walks the records in key order and picks at most one. If the first record's file is gone, the
// second has id 7 and the third has none, the second is transferred under id 7. Had its id been 0,
// an id would be requested for it first.
void CUploadManager::RunUploadQueue() {
    Start start;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_busy) return;
        for (auto& [key, record] : m_records) {
            // Meeting a record already marked as uploading ends the walk, so nothing behind it is
            // started.
            if (record.uploading) break;
            if (!FileExists(record.FilePath)) continue;
            // An id granted earlier is reused without a new request. The uploading flag isn't set
            // here; the first acknowledged block sets it.
            if (record.FileuploadID != 0) {
                start.kind = Start::Kind::Transfer;
                start.uploadId = record.FileuploadID;
                start.filePath = record.FilePath;
                m_busy = 1;
                break;
            }
            start = TakeForRequest(record);
            m_busy = 1;
            break;
        }
    }
    Carry(start);
}

// The caller must hold m_lock, and the pointer is good only while it does: deleting the record or
// reloading the list destroys what it points to.
UploadRecord* CUploadManager::FindByUploadId(int uploadId) {
    for (auto& [key, record] : m_records)
        if (record.FileuploadID == uploadId) return &record;
    return nullptr;
}

// Also for callers holding m_lock; GetCurrentUpload would lock a second time there.
UploadRecord* CUploadManager::FirstUploading() {
    for (auto& [key, record] : m_records)
        if (record.uploading) return &record;
    return nullptr;
}

// Posting queues the message and returns, so a worker thread doesn't wait for the window to handle
// it.
void CUploadManager::PostToMainWindow(UINT message) {
    if (!m_setup.mainWindow) return;
    if (HWND window = m_setup.mainWindow()) ::PostMessage(window, message, 0, 0);
}

void CUploadManager::PostProgress() {
    // The handle is loaded once, so the window tested is the one posted to even if another thread
    // changes m_albumWindow in between.
    if (HWND album = m_albumWindow.load()) ::PostMessage(album, UM_UPLOAD_PROGRESS, 0, 0);
}

void CUploadManager::TellMember(const wchar_t* text) {
    if (m_setup.messageBox) m_setup.messageBox(text);
}
