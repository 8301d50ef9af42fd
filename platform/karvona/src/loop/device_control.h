// What the callers ask of the devices, shared with the threads that open them: the wave
// indices, the microphone switch, and generations that count the callers' requests. A
// thread compares a generation with the one it saw last and acts once per change, so no
// request needs a lock or a queue.
//   opens        an explicit start (play, resume, the monitor, the mix): open what is closed
//   indexChanges a new wave index: streams that are open move to it
//   closes       a lost device: every stream closes until the next explicit start
#pragma once

#include <atomic>
#include <cstdint>

namespace karvona {

struct DeviceControl {
    std::atomic<int> outIndex{-1};
    std::atomic<int> inIndex{-1};
    std::atomic<bool> micIn{false};   // capture wanted
    std::atomic<bool> micOut{false};  // the monitor wanted
    std::atomic<uint32_t> outputOpens{0};
    std::atomic<uint32_t> inputOpens{0};
    std::atomic<uint32_t> outputIndexChanges{0};
    std::atomic<uint32_t> inputIndexChanges{0};
    std::atomic<uint32_t> closes{0};
    std::atomic<uint32_t> wake{0};    // the device threads sleep on this
    std::atomic<bool> quit{false};

    void Bump(std::atomic<uint32_t>& generation) {
        generation.fetch_add(1, std::memory_order_acq_rel);
        Wake();
    }
    void Wake() {
        wake.fetch_add(1, std::memory_order_release);
        wake.notify_all();
    }
};

}  // namespace karvona
