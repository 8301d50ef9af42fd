// The capture thread: opens the input device while the microphone is on, reads it a
// fragment at a time into the capture ring with each fragment's time, and closes it when
// the microphone goes off, the device is lost or another index is chosen. It may wait on
// the device as long as it likes; the audio side only ever looks at the ring.
#pragma once

#include <memory>

#include "engine/audio_device.h"
#include "engine/data_file.h"
#include "karvo/worker_thread.h"
#include "loop/capture_ring.h"
#include "loop/device_control.h"

namespace karvona {

class CaptureThread {
public:
    CaptureThread(DeviceControl& control, DeviceFactory& factory, const EngineConfig& config, CaptureRing& ring);
    ~CaptureThread();
    bool Start();
    void Stop(int waitMs = -1);
    // The input is open; any thread.
    bool Open() const { return m_open.load(std::memory_order_acquire); }

private:
    // The request generations as they stood when the thread was started; requests made
    // after that are the thread's to follow.
    struct Seen {
        uint32_t opens, indexChanges, closes;
    };
    void Run(Seen seen);

    DeviceControl& m_control;
    DeviceFactory& m_factory;
    const EngineConfig& m_config;
    CaptureRing& m_ring;
    karvo::WorkerThread m_thread;
    std::atomic<bool> m_open{false};
};

}  // namespace karvona
