// The upload service's events (UploadEventCallback), on its worker threads: the records
// are changed under the queue's lock; boxes, announcements, new transfers and posts to
// the windows come after it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "karvo/text_codec.h"
#include "karvonet/upload_interface.h"
#include "karvonet/upload_records.h"
#include "kvwin/queue.h"
#include "player/main_dialog_messages.h"
#include "recording/upload_manager.h"

namespace {

constexpr int kEventUploadId = 6201;
constexpr int kEventTransferReply = 6202;
constexpr int kEventBlockAcknowledged = 6203;
constexpr int kEventTransferOver = 6204;
constexpr int kEventPaused = 6205;

constexpr int kResultLocalFileFailed = 15101;
constexpr int kResultNoUploadRows = 15102;
constexpr int kResultBadReply = -15003;
constexpr int kResultNetworkFailed = -15004;

// What the grant of an upload id brings (IUploadFileRequestBack, count 40); the long
// link's bare id (count 4) is never asked for.
constexpr int kGrantCount = 40;
// The album dialog redraws every fifth acknowledged block.
constexpr int kProgressEveryBlocks = 5;

struct BlockEvent {
    std::int32_t block;
    std::int32_t uploadId;
};

void Trace(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

void CUploadManager::OnUploadIdGranted(void* data, int count) {
    if (data == nullptr || count != kGrantCount) return;
    auto* grant = static_cast<IUploadFileRequestBack*>(data);
    const int uploadId = grant->GetUploadID();
    const int blocks = grant->GetFileBlock();
    const wchar_t* key = grant->GetKey();
    std::wstring filePath;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_records.find(key != nullptr ? std::wstring(key) : std::wstring());
        if (found == m_records.end()) return;
        found->second.FileuploadID = uploadId;
        found->second.FileBlockTotal = blocks;
        filePath = found->second.FilePath;
    }
    if (CUploadInterface* uploads = m_setup.uploadInterface ? m_setup.uploadInterface() : nullptr)
        uploads->SongFileUpload(uploadId, karvo::WideToUtf8(filePath));
}

void CUploadManager::OnTransferReply(void* data, int result) {
    if (result == 0) {
        const auto* rows = static_cast<const std::vector<UploadResultItem>*>(data);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            UploadRecord* current = FirstUploading();
            if (current == nullptr) return;
            const bool any = rows != nullptr && !rows->empty();
            current->UploadUrl = any ? rows->front().URL : std::wstring();
            current->FileuploadID = any ? rows->front().ID : 0;
        }
        Trace("添加专辑1");
        if (m_setup.submitAlbumInfo) m_setup.submitAlbumInfo();
        return;
    }
    bool fileGone = false;
    if (result == kResultLocalFileFailed) {
        // The file cannot be read: handing it to the transfer again every second would
        // never end. It stops being the current upload; one whose file is gone is then
        // passed over and the next recording goes.
        std::lock_guard<std::mutex> guard(m_lock);
        if (UploadRecord* current = FirstUploading()) {
            current->uploading = 0;
            fileGone = ::access(karvo::WideToUtf8(current->FilePath).c_str(), F_OK) != 0;
        }
    }
    SaveRecordList();
    SetBusy(0);
    if (result == kResultLocalFileFailed) {
        if (fileGone) RunUploadQueue();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(m_setup.resumeDelayMs));
    PostToMainWindow(UM_UPLOAD_QUEUE);
}

int CUploadManager::OnUploadEvent(void* data, int count, int event, int result) {
    switch (event) {
        case kEventUploadId:
            if (result == 0) {
                OnUploadIdGranted(data, count);
            } else if (result == kResultLocalFileFailed) {
                TellMember(L"文件打开失败");
            } else if (result == kResultNoUploadRows) {
                TellMember(L"解压数据PAGENUM错误");
            } else if (result == kResultBadReply) {
                TellMember(L"解压失败");
            } else if (result == kResultNetworkFailed) {
                std::lock_guard<std::mutex> guard(m_lock);
                if (UploadRecord* current = FirstUploading()) current->uploading = 0;
            }
            break;
        case kEventTransferReply:
            OnTransferReply(data, result);
            break;
        case kEventBlockAcknowledged: {
            if (data == nullptr || count < static_cast<int>(sizeof(BlockEvent))) break;
            const BlockEvent block = *static_cast<const BlockEvent*>(data);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_busy = 1;
                if (UploadRecord* record = FindByUploadId(block.uploadId)) {
                    record->FileUploadPackets = block.block;
                    record->uploading = 1;
                }
            }
            if (block.block % kProgressEveryBlocks == 0) PostProgress();
            break;
        }
        case kEventTransferOver:
            SaveRecordList();
            std::this_thread::sleep_for(std::chrono::milliseconds(m_setup.resumeDelayMs));
            // Free before the main dialog looks, or it could find the queue still busy.
            SetBusy(0);
            PostToMainWindow(UM_UPLOAD_QUEUE);
            break;
        case kEventPaused: {
            if (data == nullptr || count < static_cast<int>(sizeof(std::int32_t))) break;
            const std::int32_t uploadId = *static_cast<const std::int32_t*>(data);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (UploadRecord* record = FindByUploadId(uploadId)) record->uploading = 0;
                m_busy = 0;
            }
            PostProgress();
            break;
        }
        default:
            break;
    }
    return result;
}
