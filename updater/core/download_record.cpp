// Loading the download queue and writing its records.
#include "core/download_record.h"

#include <optional>
#include <system_error>

#include "core/text_lines.h"
#include "core/version_list.h"

namespace updater {
namespace {

// Cuts the text to leave at least one zero byte at the field's end, which relies on the buffer
// being zero-filled. Equal counts on both sides keep the buffer's length, so later offsets stay
// valid.
void PutText(std::string& out, size_t offset, size_t fieldBytes, const std::string& text) {
    out.replace(offset, std::min(text.size(), fieldBytes - 1), text, 0, std::min(text.size(), fieldBytes - 1));
}

// Writes the lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void PutInt32(std::string& out, size_t offset, int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[offset + static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
}

// update.list lines shorter than this end the queue.
constexpr size_t kQueueLineMinChars = 3;

}  // namespace

std::string DownloadRecord::Serialize() const {
    std::string out(kDownloadRecordBytes, '\0');
    PutText(out, 0, 52, name);
    PutInt32(out, 52, size);
    PutText(out, 56, 20, version);
    PutText(out, 76, 16, category);
    PutInt32(out, 92, active.load());
    PutInt32(out, 96, finished.load());
    return out;
}

DownloadQueue LoadUpdateQueue(const UpdaterPaths& paths) {
    DownloadQueue queue;
    std::optional<std::vector<std::string>> lines = ReadTextLines(paths.UpdateList());
    for (const std::string& line : lines.value_or(std::vector<std::string>())) {
        // A short line ends the reading, whereas a longer line that does not parse is merely
        // skipped.
        if (line.size() < kQueueLineMinChars) break;
        std::optional<ComponentLine> component = ParseComponentLine(line);
        if (!component) continue;
        // A new record has active at 0, and DownloadFile goes on only while it is 1, so it must be
        // set before the download starts.
        auto record = std::make_shared<DownloadRecord>();
        record->name = component->name;
        record->fileName = component->fileName;
        record->size = component->size;
        record->version = component->versionText;
        record->category = component->category;
        queue.totalBytes += record->size;
        queue.records.push_back(std::move(record));
    }
    std::error_code error;
    // From here on the queue in memory is the only holder of these entries until SaveQueueFile
    // writes them.
    std::filesystem::remove(paths.UpdateList(), error);
    return queue;
}

bool SaveQueueFile(const UpdaterPaths& paths, const DownloadQueue& queue) {
    std::string bytes;
    bytes.reserve(queue.records.size() * kDownloadRecordBytes);
    // Records follow each other without a header, so three give 300 bytes and an empty queue an
    // empty file.
    for (const std::shared_ptr<DownloadRecord>& record : queue.records) bytes += record->Serialize();
    return WriteWholeFile(paths.QueueFile(), bytes);
}

}  // namespace updater
