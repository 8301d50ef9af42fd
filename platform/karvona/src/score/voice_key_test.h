// The voice key test: the member sings a scale up as high as they can while the engine
// records the microphone into a WAV file (its header kept current every second), shows
// the voice's nine-band levels, and finds the highest note held long enough on pitch.
// A test runs until it is stopped, restarted, or 120 s have been recorded.
//
// Keys are MIDI notes - 42 (25 is G4, 392 Hz). A note counts when held within half a
// semitone for 250 ms (trained singers) or 400 ms (untrained) at a confidence above 0.7.
// Men sing between MIDI 40 and 84, women between 48 and 96: a pitch outside the range is
// an octave error of the tracker and is moved back into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "mix/wav_writer.h"
#include "score/band_spectrum.h"
#include "score/voice_front_end.h"

namespace karvona {

class VoiceKeyTest {
public:
    static constexpr int64_t kLongestFrames = 120LL * 44100;

    VoiceKeyTest() = default;

    // Starts over; the WAV file is created when a path is given (false when it cannot be).
    bool Start(const std::string& wavPath, int sex, bool trained);
    // Ends the test and closes the WAV; the highest key found, 0 when none.
    int Stop();
    bool Active() const { return m_active.load(std::memory_order_acquire); }
    int HighKey() const { return m_highKey.load(std::memory_order_relaxed); }
    const unsigned char* Spectrum() const { return m_spectrum.Levels(); }

    // The analysis side: raw microphone samples at 44.1 kHz, then the pitch frames.
    void PushSamples(const int16_t* mic, int count);
    void PushPitch(const PitchFrame& frame);

private:
    void CloseWav();

    std::atomic<bool> m_active{false};
    std::atomic<int> m_highKey{0};
    BandSpectrum m_spectrum;
    WavFileWriter m_wav{1, 44100};
    bool m_wavOpen = false;
    int64_t m_recorded = 0;
    int64_t m_sinceHeader = 0;
    int m_lowestNote = 48, m_highestNote = 96;
    int m_holdFrames = 0;   // pitch frames a note must be held
    int m_runNote = -1;
    int m_runFrames = 0;
    int m_missed = 0;       // frames off the note since the run's last frame on it
    int m_highestHeld = -1;
};

}  // namespace karvona
