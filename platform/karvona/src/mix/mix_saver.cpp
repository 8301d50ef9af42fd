// Writing the mix beside its final name, then into place.
#include "mix/mix_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "mic/denormals.h"
#include "mix/wav_writer.h"

namespace karvona {
namespace {

// Renders a take chunk by chunk into a temporary file and renames it over the target once its
// contents are synced. MixSaver runs that on one worker at a time and reports through atomics:
// progress while it runs, then the result, then the cleared busy flag. Start and Wait also handle
// the plain worker pointer, so their calls must not overlap.
constexpr int kSaveChunkFrames = MixRenderer::kMaxFrames;

// Makes a rename durable: the folder's entry is on the disk too.
void SyncFolderOf(const std::string& path) {
    // A bare file name has an empty parent, which stands for the current folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

int WriteMixFile(const StemView& stems, const MixSettings& settings, const std::string& path,
                 std::atomic<int64_t>& framesDone) {
    std::string partPath = path + ".part";
    auto renderer = std::make_unique<MixRenderer>();   // its effect lines are large for a stack
    WavFileWriter wav(2, 44100);
    bool ok = wav.Create(partPath);
    float stereo[kSaveChunkFrames * 2];
    int16_t pcm[kSaveChunkFrames * 2];
    // A take of no frames skips the loop and still gives a file, holding just the header.
    for (int64_t at = 0; ok && at < stems.Frames(); at += kSaveChunkFrames) {
        int frames = static_cast<int>(std::min<int64_t>(kSaveChunkFrames, stems.Frames() - at));
        renderer->Render(stems, at, frames, settings, stereo);
        for (int i = 0; i < 2 * frames; ++i) pcm[i] = FloatToPcm16(stereo[i]);
        ok = wav.Append(pcm, 2 * static_cast<size_t>(frames));
        framesDone.store(at + frames, std::memory_order_relaxed);
    }
    // Finish stands first so the file is closed even after a failed append. It syncs before the
    // rename, so the final name never points at samples still waiting for the disk.
    ok = wav.Finish(true) && ok;
    if (ok) ok = std::rename(partPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(partPath.c_str());
        return kMixSaveFailed;
    }
    SyncFolderOf(path);
    return kMixSaveOk;
}

// The worker writes to this object's atomics, so the object must outlive it, however long the save
// takes.
MixSaver::~MixSaver() { Wait(-1); }

bool MixSaver::Wait(int timeoutMs) {
    if (m_worker == nullptr) return true;
    if (!m_worker->WaitFor(timeoutMs)) return false;
    m_worker->Join();
    m_worker.reset();
    return true;
}

int MixSaver::Start(std::unique_ptr<StemView> stems, const MixSettings& settings, const std::string& path) {
    if (Busy()) return kMixSaveBusy;
    Wait(-1);   // the previous worker has finished its file; only its thread is left
    if (stems == nullptr) return kMixSaveNoTake;
    m_framesDone.store(0, std::memory_order_relaxed);
    // Set before the thread starts; set afterwards, it could overwrite the clearing by a quick
    // worker and stay true.
    m_busy.store(true, std::memory_order_release);
    m_worker = std::make_unique<karvo::WorkerThread>();
    // The lambda shares ownership, so the mapping lasts as long as the work that reads it.
    std::shared_ptr<StemView> view(std::move(stems));
    bool started = m_worker->Start([this, view, settings, path] {
        FlushDenormalsOnThisThread();   // the room effect's tails
        int result = WriteMixFile(*view, settings, path, m_framesDone);
        // Stored ahead of the busy flag, so a caller that sees this save end through Busy() also
        // reads its result.
        m_result.store(result, std::memory_order_release);
        m_busy.store(false, std::memory_order_release);
    });
    if (!started) {
        m_worker.reset();
        // No worker will clear the flag here; left set, it would make later calls return
        // kMixSaveBusy.
        m_busy.store(false, std::memory_order_release);
        return kMixSaveFailed;
    }
    return kMixSaveOk;
}

}  // namespace karvona
