// Stem files and the writer thread.
#include "take/take_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "io/path_text.h"

namespace karvona {
namespace {

// The writer wakes this often while recording: the ring holds seconds, so there is no
// hurry, and big writes are cheap.
constexpr int kWriterPeriodMs = 20;
// An end mark whose voice is still not final after this long is written as it stands
// (the audio side stopped moving, for instance).
constexpr int kWriterFlushAfterMs = 1000;

int OpenStem(const std::string& path) {
    // A mix may still read the previous take's file through a mapping: unlinking first
    // leaves that file whole until the mapping goes, instead of truncating it under it.
    unlink(path.c_str());
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

}  // namespace

TakeControl::TakeControl(TakeRing& ring, TakeEventRing& events, bool threaded)
    : m_ring(ring), m_events(events), m_threaded(threaded) {}

TakeControl::~TakeControl() { StopWriterThread(); }

void TakeControl::SetFolder(const std::string& utf8Folder) {
    m_folder = WithForwardSlashes(utf8Folder);
}

std::string TakeControl::StemPath(const char* kind) const {
    std::error_code error;
    std::filesystem::path folder = m_folder.empty() ? std::filesystem::temp_directory_path(error) : std::filesystem::path(m_folder);
    // The process id keeps two programs that share a record folder apart.
    return (folder / ("karvona-take-" + std::to_string(getpid()) + "-" + kind + ".raw")).string();
}

void TakeControl::StopWriterThread() {
    if (m_writerThread == nullptr) return;
    m_quitWriter.store(true, std::memory_order_release);
    m_wakeWriter.Set();
    m_writerThread->Join();   // it only writes what the ring holds: it ends soon
    m_writerThread.reset();
}

bool TakeControl::Open(uint32_t takeId, uint32_t serial) {
    StopWriterThread();
    m_writer.reset();
    m_frames.store(0, std::memory_order_release);
    DeleteFiles();
    m_closed = true;
    m_voicePath = StemPath("voice");
    m_musicPath = StemPath("music");
    int voiceFd = OpenStem(m_voicePath);
    int musicFd = voiceFd >= 0 ? OpenStem(m_musicPath) : -1;
    if (musicFd < 0) {
        if (voiceFd >= 0) close(voiceFd);
        DeleteFiles();
        return false;
    }
    m_takeId = takeId;
    m_serial = serial;
    m_closed = false;
    m_writer = std::make_unique<TakeWriter>(m_ring, m_events, takeId, voiceFd, musicFd, m_frames);
    if (m_threaded) {
        m_quitWriter.store(false, std::memory_order_relaxed);
        m_flushWriter.store(false, std::memory_order_relaxed);
        TakeWriter* writer = m_writer.get();
        m_writerThread = std::make_unique<karvo::WorkerThread>();
        m_writerThread->Start([this, writer] {
            int endingFor = 0;
            while (!m_quitWriter.load(std::memory_order_acquire)) {
                bool flush = m_flushWriter.load(std::memory_order_acquire) || endingFor >= kWriterFlushAfterMs;
                if (writer->Pump(flush)) return;
                endingFor = writer->Ending() ? endingFor + kWriterPeriodMs : 0;
                m_wakeWriter.Wait(kWriterPeriodMs);
            }
            writer->Pump(true);   // leaving: whatever is there goes to the files
        });
    }
    return true;
}

void TakeControl::Close(int timeoutMs) {
    if (m_writer == nullptr || m_closed) return;
    if (m_threaded) {
        m_wakeWriter.Set();
        if (m_writerThread != nullptr && !m_writerThread->WaitFor(timeoutMs)) {
            m_flushWriter.store(true, std::memory_order_release);
            m_wakeWriter.Set();
        }
        StopWriterThread();
    } else {
        m_writer->Pump(true);
    }
    m_closed = true;
}

void TakeControl::Pump(bool flush) {
    if (!m_threaded && m_writer != nullptr && !m_closed) m_writer->Pump(flush);
}

int64_t TakeControl::Frames() const { return m_frames.load(std::memory_order_acquire); }

std::optional<TakeStems> TakeControl::Stems() const {
    if (m_writer == nullptr || !m_closed) return std::nullopt;
    return TakeStems{m_voicePath, m_musicPath, m_writer->Frames()};
}

void TakeControl::DeleteFiles() {
    if (!m_voicePath.empty()) unlink(m_voicePath.c_str());
    if (!m_musicPath.empty()) unlink(m_musicPath.c_str());
}

}  // namespace karvona
