// One file download with resume: the local file's length is the offset the service is asked
// to start from, and exactly the rest of the file's size is appended.
#include "core/file_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/download_address.h"
#include "core/http_get.h"
#include "core/update_config.h"
#include "core/version_record.h"

namespace updater {
namespace {

// Opens the local file for appending and tells how much of it is there. A file longer than
// the record's size cannot be the start of it and is started over.
int OpenLocalFile(const std::filesystem::path& file, int32_t size, int64_t& offset) {
    int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0) return -1;
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return -1;
    }
    offset = info.st_size;
    if (offset > size) {
        if (::ftruncate(handle, 0) != 0) {
            ::close(handle);
            return -1;
        }
        offset = 0;
    }
    return handle;
}

class LocalFileSink : public HttpReplySink {
public:
    // A resume asks for the bytes from the local file's length on; the reply must be
    // exactly the rest of the file.
    LocalFileSink(int handle, int64_t left, bool resuming, DownloadRecord& record,
                  const std::function<void(int64_t)>& showProgress)
        : m_handle(handle), m_left(left), m_resuming(resuming), m_record(record), m_showProgress(showProgress) {}

    bool OnStatus(long status) override { return status == 200; }

    bool OnLength(int64_t bytes) override {
        m_lengthKnown = true;
        // A service that ignores the offset sends the whole file; any other length is not
        // the rest of ours either.
        if (m_resuming && bytes != m_left) m_resumeRefused = true;
        return !m_resumeRefused;
    }

    bool OnBody(std::string_view bytes) override {
        if (m_record.active.load() != 1) {
            m_stopped = true;
            return false;
        }
        if (m_resuming && static_cast<int64_t>(bytes.size()) > m_left) {
            m_resumeRefused = true;   // more than the rest: not where our file stops
            return false;
        }
        std::string_view take = bytes.substr(0, static_cast<size_t>(std::min<int64_t>(m_left, int64_t(bytes.size()))));
        while (!take.empty()) {
            ssize_t n = ::write(m_handle, take.data(), take.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_writeFailed = true;
                return false;
            }
            take.remove_prefix(static_cast<size_t>(n));
            m_left -= n;
        }
        if (m_showProgress) m_showProgress(m_left);
        // Bytes past the file's size are not ours; a resume whose length was not announced
        // reads on, to tell the rest from a longer reply.
        return m_left > 0 || (m_resuming && !m_lengthKnown);
    }

    int64_t Left() const { return m_left; }
    bool Stopped() const { return m_stopped; }
    bool WriteFailed() const { return m_writeFailed; }
    bool ResumeRefused() const { return m_resumeRefused; }

private:
    int m_handle;
    int64_t m_left;
    const bool m_resuming;
    DownloadRecord& m_record;
    const std::function<void(int64_t)>& m_showProgress;
    bool m_lengthKnown = false;
    bool m_stopped = false;
    bool m_writeFailed = false;
    bool m_resumeRefused = false;
};

}  // namespace

DownloadOutcome DownloadFile(const UpdaterPaths& paths, DownloadRecord& record, const std::atomic<bool>& ending,
                             const std::function<void(int64_t left)>& showProgress) {
    std::optional<std::string_view> folderName = FolderOfCategory(record.category);
    if (!folderName || record.fileName.empty()) return DownloadOutcome::Failed;
    std::filesystem::path folder = paths.Root() / *folderName;
    std::error_code error;
    std::filesystem::create_directory(folder, error);

    int64_t offset = 0;
    int handle = OpenLocalFile(folder / record.fileName, record.size, offset);
    if (handle < 0) return DownloadOutcome::Failed;
    std::optional<UpdateConfig> config = ReadUpdateConfig(paths);
    if (!config) {
        ::close(handle);
        return DownloadOutcome::NoConfig;
    }

    HttpGetOptions options;
    options.connectTimeoutMs = kFileConnectTimeoutMs;
    options.connectAttempts = kFileConnectAttempts;
    options.cancelled = [&] { return ending.load() || record.active.load() != 1; };
    std::optional<LocalFileSink> sink;
    HttpResult result;
    for (;;) {
        sink.emplace(handle, record.size - offset, offset > 0, record, showProgress);
        result = HttpGet(DownloadAddress(config->downloadPrefix, record.fileName, offset), options, *sink);
        if (!sink->ResumeRefused() || sink->Stopped()) break;
        // The reply does not continue our file: it starts over from the first byte.
        if (::ftruncate(handle, 0) != 0) break;
        offset = 0;
    }
    bool closed = ::close(handle) == 0;

    if (sink->Stopped() || result.outcome == HttpOutcome::Cancelled) return DownloadOutcome::Stopped;
    bool whole = closed && !sink->WriteFailed() && !sink->ResumeRefused() && sink->Left() == 0 &&
                 result.status == 200 &&
                 (result.outcome == HttpOutcome::Complete || result.outcome == HttpOutcome::StoppedBySink);
    if (!whole) return DownloadOutcome::Failed;
    WriteVersionRecord(paths, record.name, record.version, kRecordDownloaded);
    record.finished = 1;
    return DownloadOutcome::Complete;
}

}  // namespace updater
