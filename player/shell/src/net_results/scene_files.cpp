// The scene download's file: blocks written by their numbers into a hidden file, which
// becomes the picture only when every block is in it.
#include "player/scene_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "karvo/text_codec.h"
#include "karvonet/song_interface.h"
#include "karvonet/song_records.h"
#include "kvwin/queue.h"
#include "player/main_dialog_messages.h"
#include "player/system_config.h"

namespace player {

namespace {

constexpr int kSceneDownType = 1;
constexpr int kSceneId = 3;
constexpr int kSceneFileExt = 1;
constexpr int kSceneFileCount = 1;
constexpr const wchar_t* kPictureFolder = L"\\Picture\\";

bool WriteAll(int fd, const char* data, std::int64_t length, std::int64_t offset) {
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(length), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= written;
        offset += written;
    }
    return true;
}

}  // namespace

struct CSceneFiles::Download {
    // One block of the file: its place, and whether it is written.
    struct CBlockInfo {
        int index = 0;
        int written = 0;
    };
    // The file being received: its block table as the first block received announced it.
    struct CFileDes {
        std::int32_t blockCount = 0;
        std::int64_t blockSize = 0;   // the first block's length; block n starts at (n - 1) x this
        std::vector<CBlockInfo> blocks;
        std::int32_t written = 0;     // blocks written so far, each counted once
    };

    std::wstring version;
    std::filesystem::path hidden;   // where the blocks go
    std::filesystem::path picture;  // what the whole file becomes
    int fd = -1;
    CFileDes file;

    ~Download() {
        if (fd >= 0) ::close(fd);
    }
};

bool IsPlainSceneVersion(const std::wstring& version) {
    if (version.empty() || version.size() > kSceneVersionCap || version == L"." || version == L"..") return false;
    for (wchar_t c : version) {
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

CSceneFiles::CSceneFiles(Setup setup) : m_setup(std::move(setup)) {}

// The settings may be gone by now (the application ends before the network results):
// only the unfinished file goes.
CSceneFiles::~CSceneFiles() {
    if (!m_download) return;
    if (m_download->fd >= 0) ::close(m_download->fd);
    m_download->fd = -1;
    std::error_code error;
    std::filesystem::remove(m_download->hidden, error);
}

void CSceneFiles::HandleSceneReply(void* result, int event, int code) {
    if (m_setup.config == nullptr) return;
    std::lock_guard<std::mutex> guard(m_setup.config->Lock());
    if (event == kEventSceneVersion) {
        if (code == 0 && result != nullptr) OnVersion(*static_cast<const std::wstring*>(result));
    } else if (event == kEventSceneDownload) {
        // A failed block ends the download; the next version check starts it afresh.
        if (code != 0 || result == nullptr) {
            DropDownload();
            return;
        }
        OnBlock(result);
    }
}

int CSceneFiles::AllBlocksWritten() const {
    if (m_setup.config == nullptr) return 0;
    std::lock_guard<std::mutex> guard(m_setup.config->Lock());
    if (!m_download || m_download->file.blocks.empty()) return 0;
    for (const Download::CBlockInfo& block : m_download->file.blocks)
        if (!block.written) return 0;
    return 1;
}

void CSceneFiles::OnVersion(const std::wstring& version) {
    CMainBKConfig& config = *m_setup.config;
    if (version == config.GetVersion() || version == config.m_downloadingName) return;
    // The version becomes a file name of the program folder.
    if (!IsPlainSceneVersion(version) || m_setup.songs == nullptr) return;
    // Blocks carry no version: a second download beside an open one would mix their blocks.
    if (m_download) return;
    m_setup.songs->SceneDownload(kSceneDownType, kSceneId, kSceneFileExt, kSceneFileCount, version);
    config.m_downloadingName = version;
}

void CSceneFiles::OnBlock(const void* result) {
    const SceneBlockRecord& block = *static_cast<const SceneBlockRecord*>(result);
    CMainBKConfig& config = *m_setup.config;
    if (!m_download) {
        const std::wstring version = config.m_downloadingName;
        if (!IsPlainSceneVersion(version)) return;   // no download was asked for
        // A first block of nothing sets no block size for the others.
        if (block.blockCount <= 0 || block.blockCount > kSceneBlockCountCap || block.dataLength < 0 ||
            (block.dataLength == 0 && block.blockCount > 1) ||
            std::int64_t{block.blockCount} * block.dataLength > kSceneFileCap) {
            DropDownload();
            return;
        }
        const std::filesystem::path folder =
            std::filesystem::path(karvo::WideToUtf8(m_setup.programFolder)) / "Picture";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        auto download = std::make_unique<Download>();
        download->version = version;
        download->picture = folder / karvo::WideToUtf8(version);
        download->hidden = folder / ("." + karvo::WideToUtf8(version) + ".part");
        download->fd = ::open(download->hidden.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (download->fd < 0) {
            DropDownload();
            return;
        }
        download->file.blockCount = block.blockCount;
        download->file.blockSize = block.dataLength;
        download->file.blocks.resize(static_cast<std::size_t>(block.blockCount));
        for (std::size_t i = 0; i < download->file.blocks.size(); ++i) download->file.blocks[i].index = static_cast<int>(i);
        m_download = std::move(download);
    }

    Download::CFileDes& file = m_download->file;
    if (block.blockCount != file.blockCount || block.blockNumber < 1 || block.blockNumber > file.blockCount ||
        block.dataLength < 0) {
        DropDownload();
        return;
    }
    // Every block but the last has the block size, or the blocks would overlap or leave holes.
    const bool last = block.blockNumber == file.blockCount;
    const std::int64_t offset = std::int64_t{block.blockNumber - 1} * file.blockSize;
    if ((!last && block.dataLength != file.blockSize) || offset + block.dataLength > kSceneFileCap ||
        !WriteAll(m_download->fd, block.data, block.dataLength, offset)) {
        DropDownload();
        return;
    }
    Download::CBlockInfo& written = file.blocks[static_cast<std::size_t>(block.blockNumber - 1)];
    if (!written.written) {
        written.written = 1;
        ++file.written;
    }
    if (file.written == file.blockCount) Complete();
}

void CSceneFiles::Complete() {
    Download& download = *m_download;
    const bool flushed = ::fsync(download.fd) == 0;
    const bool closed = ::close(download.fd) == 0;
    download.fd = -1;
    std::error_code error;
    if (!flushed || !closed) {
        DropDownload();
        return;
    }
    std::filesystem::rename(download.hidden, download.picture, error);
    if (error) {
        DropDownload();
        return;
    }
    CMainBKConfig& config = *m_setup.config;
    config.m_path = kPictureFolder + download.version;
    config.SetVersion(download.version);
    m_download.reset();
    const HWND window = m_setup.mainWindow ? m_setup.mainWindow() : nullptr;
    if (window != nullptr) ::PostMessage(window, UM_MAIN_BACKGROUND, 0, 0);
}

void CSceneFiles::DropDownload() {
    if (m_download) {
        std::error_code error;
        if (m_download->fd >= 0) {
            ::close(m_download->fd);
            m_download->fd = -1;
        }
        std::filesystem::remove(m_download->hidden, error);
        m_download.reset();
    }
    m_setup.config->m_downloadingName.clear();
}

}  // namespace player
