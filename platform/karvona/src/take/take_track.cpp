// Take states on the audio side.
#include "take/take_track.h"

#include <algorithm>

namespace karvona {

void TakeTrack::Emit(TakeEventKind kind, int64_t position) {
    // The writer drains within milliseconds and a take makes a handful of marks; a full
    // ring would mean the writer is gone, and then the marks have no reader anyway.
    (void)m_events.Push({kind, m_takeId, position});
}

void TakeTrack::OnSongStart(uint32_t serial) {
    m_songSerial = serial;
    m_songBase = m_ring.MusicEnd();
    if (m_state == State::Recording && serial != m_takeSerial) {
        Emit(TakeEventKind::Suspend, m_songBase);
        m_state = State::Suspended;
    } else if (m_state == State::Armed && serial >= m_takeSerial) {
        m_takeSerial = serial;
        m_state = State::Recording;
        Emit(TakeEventKind::Begin, m_songBase);
    }
}

void TakeTrack::Start(uint32_t takeId, uint32_t serial) {
    if (m_state != State::None) End(m_takeId);
    m_takeId = takeId;
    m_takeSerial = serial;
    if (serial != 0 && serial == m_songSerial) {
        m_state = State::Recording;
        Emit(TakeEventKind::Begin, std::max(m_songBase, m_ring.MusicEnd() - kBackfillFrames));
    } else {
        m_state = State::Armed;
    }
}

void TakeTrack::Suspend(uint32_t takeId) {
    if (takeId != m_takeId || m_state != State::Recording) return;
    Emit(TakeEventKind::Suspend, m_ring.MusicEnd());
    m_state = State::Suspended;
}

void TakeTrack::Resume(uint32_t takeId) {
    if (takeId != m_takeId || m_state != State::Suspended || m_takeSerial != m_songSerial) return;
    Emit(TakeEventKind::Resume, m_ring.MusicEnd());
    m_state = State::Recording;
}

void TakeTrack::End(uint32_t takeId) {
    if (takeId != m_takeId || m_state == State::None) return;
    Emit(TakeEventKind::End, m_ring.MusicEnd());
    m_state = State::None;
}

}  // namespace karvona
