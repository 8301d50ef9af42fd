// A closed take's two stems, mapped read-only for the mix playback and the save. The take
// writer replaces stems by making new files, so a mapping stays whole while it lives.
#pragma once

#include <cstdint>
#include <memory>

#include "take/take_control.h"

namespace karvona {

class StemView {
public:
    // Null when a file cannot be opened or mapped. A take of no frames maps to nothing.
    static std::unique_ptr<StemView> Map(const TakeStems& stems);
    ~StemView();
    StemView(const StemView&) = delete;
    StemView& operator=(const StemView&) = delete;

    int64_t Frames() const { return m_frames; }
    const int16_t* Voice() const { return m_voice; }   // Frames() samples
    const int16_t* Music() const { return m_music; }   // Frames() x 2 samples

private:
    StemView() = default;

    int64_t m_frames = 0;
    const int16_t* m_voice = nullptr;
    const int16_t* m_music = nullptr;
    size_t m_voiceBytes = 0;
    size_t m_musicBytes = 0;
};

}  // namespace karvona
