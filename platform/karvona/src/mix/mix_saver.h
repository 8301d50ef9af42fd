// RecMixSave's worker: the mix of the last take written to a WAV file (stereo, 16-bit,
// 44.1 kHz, canonical header). The file is written under "<path>.part", synced and then
// renamed over <path>, so the path holds either the earlier file or the whole new one,
// whatever happens to the process or the disk in between.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "karvo/worker_thread.h"
#include "mix/mix_renderer.h"
#include "mix/stem_view.h"

namespace karvona {

enum MixSaveResult : int { kMixSaveOk = 0, kMixSaveBusy = -1, kMixSaveNoTake = -2, kMixSaveFailed = -3 };

// The whole save, on the calling thread; `framesDone` follows its progress.
int WriteMixFile(const StemView& stems, const MixSettings& settings, const std::string& path,
                 std::atomic<int64_t>& framesDone);

class MixSaver {
public:
    ~MixSaver();

    // Starts a save on a worker; Busy() holds from before this returns until the file is
    // complete or abandoned.
    int Start(std::unique_ptr<StemView> stems, const MixSettings& settings, const std::string& path);
    bool Busy() const { return m_busy.load(std::memory_order_acquire); }
    int64_t FramesDone() const { return m_framesDone.load(std::memory_order_relaxed); }
    int LastResult() const { return m_result.load(std::memory_order_acquire); }
    // Waits for a running save (at most `timeoutMs`, negative: no limit); true when none runs.
    bool Wait(int timeoutMs);

private:
    std::unique_ptr<karvo::WorkerThread> m_worker;
    std::atomic<bool> m_busy{false};
    std::atomic<int64_t> m_framesDone{0};
    std::atomic<int> m_result{kMixSaveOk};
};

}  // namespace karvona
