// The callers' side of the take: its stem files in the record folder, its writer, and
// what the mix reads once it is closed. Only the last take is kept: a new one replaces
// the files of the one before. All calls but Frames run under the engine's API lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "karvo/event.h"
#include "karvo/worker_thread.h"
#include "take/take_events.h"
#include "take/take_ring.h"
#include "take/take_writer.h"

namespace karvona {

// A closed take as the mix reads it.
struct TakeStems {
    std::string voicePath;   // mono 16-bit raw
    std::string musicPath;   // stereo 16-bit raw
    int64_t frames = 0;
};

class TakeControl {
public:
    // `threaded`: a writer thread per take; otherwise the stepping thread pumps.
    TakeControl(TakeRing& ring, TakeEventRing& events, bool threaded);
    ~TakeControl();
    TakeControl(const TakeControl&) = delete;
    TakeControl& operator=(const TakeControl&) = delete;

    // Where the stem files go; empty: the system's temporary folder.
    void SetFolder(const std::string& utf8Folder);

    // Makes the files of a new take and starts its writer; the previous take's files go.
    // Call after the audio side was told to end the previous take. False when the files
    // cannot be made.
    bool Open(uint32_t takeId, uint32_t serial);
    bool IsOpen() const { return m_writer != nullptr && !m_closed; }
    uint32_t Id() const { return m_takeId; }
    uint32_t Serial() const { return m_serial; }

    // After the audio side was told to end the take: lets the writer finish (at most
    // `timeoutMs`), then the take is closed.
    void Close(int timeoutMs);

    // Stepped engines: the writer's work, on the caller's thread.
    void Pump(bool flush);

    // Frames recorded so far; any thread, without the API lock.
    int64_t Frames() const;
    // The closed take; empty while recording or when there is none.
    std::optional<TakeStems> Stems() const;

    // Removes the take's files (at exit).
    void DeleteFiles();

private:
    void StopWriterThread();
    std::string StemPath(const char* kind) const;

    TakeRing& m_ring;
    TakeEventRing& m_events;
    const bool m_threaded;
    std::string m_folder;
    uint32_t m_takeId = 0;
    uint32_t m_serial = 0;
    bool m_closed = true;
    std::string m_voicePath, m_musicPath;
    std::unique_ptr<TakeWriter> m_writer;   // used by the writer thread while it runs
    std::atomic<int64_t> m_frames{0};        // the last take's frames, written by its writer
    std::unique_ptr<karvo::WorkerThread> m_writerThread;   // one per take
    std::atomic<bool> m_quitWriter{false};
    std::atomic<bool> m_flushWriter{false};
    karvo::Event m_wakeWriter{karvo::Event::Reset::Auto};
};

}  // namespace karvona
