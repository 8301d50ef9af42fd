// The writer's marks and stretches.
#include "take/take_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "io/write_all.h"

namespace karvona {

TakeWriter::TakeWriter(TakeRing& ring, TakeEventRing& events, uint32_t takeId, int voiceFd, int musicFd,
                       std::atomic<int64_t>& frames)
    : m_ring(ring), m_events(events), m_takeId(takeId), m_voiceFd(voiceFd), m_musicFd(musicFd), m_frames(frames) {
    m_frames.store(0, std::memory_order_release);
}

TakeWriter::~TakeWriter() { Close(); }

void TakeWriter::Close() {
    if (m_voiceFd >= 0) close(m_voiceFd);
    if (m_musicFd >= 0) close(m_musicFd);
    m_voiceFd = m_musicFd = -1;
}

void TakeWriter::WriteChunk(int frames) {
    if (m_failed.load(std::memory_order_relaxed)) return;
    // The two stems grow together: a frame counts once both hold it.
    bool ok = WriteAll(m_voiceFd, m_voice, sizeof(int16_t) * static_cast<size_t>(frames)) &&
              WriteAll(m_musicFd, m_music, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
    if (!ok) {
        m_failed.store(true, std::memory_order_release);
        int64_t whole = m_frames.load(std::memory_order_relaxed);
        if (ftruncate(m_voiceFd, whole * 2) != 0 || ftruncate(m_musicFd, whole * 4) != 0) {
            // Nothing more to do: the stems' length is taken from m_frames.
        }
        return;
    }
    m_frames.store(m_frames.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

void TakeWriter::WriteUpTo(int64_t limit) {
    while (m_readPos < limit) {
        int frames = static_cast<int>(std::min<int64_t>(kChunkFrames, limit - m_readPos));
        int64_t oldestKept = m_ring.MusicEndForReader() - TakeRing::kFrames;
        if (m_readPos < oldestKept) {
            // Overwritten before we came to it: silence keeps the stems in time.
            frames = static_cast<int>(std::min<int64_t>(frames, oldestKept - m_readPos));
            std::memset(m_music, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
            std::memset(m_voice, 0, sizeof(int16_t) * static_cast<size_t>(frames));
            m_lost.fetch_add(frames, std::memory_order_relaxed);
        } else if (!m_ring.Read(m_readPos, frames, m_music, m_voice)) {
            std::memset(m_music, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
            std::memset(m_voice, 0, sizeof(int16_t) * static_cast<size_t>(frames));
            m_lost.fetch_add(frames, std::memory_order_relaxed);
        }
        WriteChunk(frames);
        m_readPos += frames;
    }
}

bool TakeWriter::Pump(bool flush) {
    if (Done()) return true;
    for (;;) {
        while (!m_hasPending && m_events.Pop(m_pending))
            m_hasPending = m_pending.takeId == m_takeId;   // marks of an earlier take are passed over
        if (m_recording) {
            // The frames up to the next mark belong to the stretch that runs now; what lies
            // beyond it waits until the mark is handled.
            int64_t end = m_hasPending ? m_pending.position : kOpenEnd;
            int64_t ready = flush ? m_ring.MusicEndForReader() : m_ring.VoiceFinal();
            WriteUpTo(std::min(end, ready));
            if (m_readPos < end) return false;
        }
        if (!m_hasPending) return false;
        m_hasPending = false;
        switch (m_pending.kind) {
            case TakeEventKind::Begin:
            case TakeEventKind::Resume:
                m_recording = true;
                m_readPos = m_pending.position;
                break;
            case TakeEventKind::Suspend:
                m_recording = false;
                break;
            case TakeEventKind::End:
                m_recording = false;
                Close();
                m_done.store(true, std::memory_order_release);
                return true;
        }
    }
}

}  // namespace karvona
