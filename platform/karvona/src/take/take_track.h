// The audio side's part of a take: which song it records and whether it is recording
// now. It turns the callers' take commands and the song changes into the writer's marks.
//   A take started for the song that plays begins back-filled: from the song's first
//   frame when the ring still holds it, else as far back as the back-fill reaches.
//   A take started for a song that has not begun yet is armed, and begins with it.
//   A new song pauses the take of the one it replaced; only that song resumes it.
#pragma once

#include <cstdint>

#include "take/take_events.h"
#include "take/take_ring.h"

namespace karvona {

class TakeTrack {
public:
    // How far a late take reaches back: the ring keeps more, the rest is the writer's slack.
    static constexpr int64_t kBackfillFrames = 6 * 44100;

    TakeTrack(TakeRing& ring, TakeEventRing& events) : m_ring(ring), m_events(events) {}

    // A song began at ring position MusicEnd().
    void OnSongStart(uint32_t serial);

    // The callers' commands. `serial`: the song to record; it may not have begun yet.
    void Start(uint32_t takeId, uint32_t serial);
    void Suspend(uint32_t takeId);
    void Resume(uint32_t takeId);
    void End(uint32_t takeId);

    bool Recording() const { return m_state == State::Recording; }

private:
    enum class State { None, Armed, Recording, Suspended };
    void Emit(TakeEventKind kind, int64_t position);

    TakeRing& m_ring;
    TakeEventRing& m_events;
    State m_state = State::None;
    uint32_t m_takeId = 0;
    uint32_t m_takeSerial = 0;   // the song the take records (armed: the first it may)
    uint32_t m_songSerial = 0;   // the song in the ring now
    int64_t m_songBase = 0;      // its first ring position
};

}  // namespace karvona
