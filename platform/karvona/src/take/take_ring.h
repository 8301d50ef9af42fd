// The frames of the songs as a take records them, by ring position: the music stem
// (stereo 16-bit) and the voice aligned to it (mono 16-bit, dry). Positions only grow,
// across songs; a song's take frame is its ring position minus the position where the
// song began. The audio side writes; the take writer reads behind it.
//
// The ring keeps the last ~11.9 s. That serves the back-fill of a take started just after
// its song began, and leaves the writer seconds of slack before frames are overwritten.
// The voice lags the music: it arrives as the sound it was sung to is heard, so the audio
// side publishes the position below which every voice sample is in place ("voice final").
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace karvona {

class TakeRing {
public:
    static constexpr int64_t kFrames = int64_t{1} << 19;

    TakeRing();

    // --- audio side ---
    int64_t MusicEnd() const { return m_musicEnd.load(std::memory_order_relaxed); }
    // Appends music frames (interleaved stereo, full scale 1.0); their voice starts silent.
    void AppendMusic(const float* stereo, int frames);
    // Puts a voice sample at `position`, which must lie below MusicEnd; samples below the
    // voice-final position are dropped (the writer may have read them already).
    void PutVoice(int64_t position, int16_t sample);
    void SetVoiceFinal(int64_t position);

    // --- the writer ---
    int64_t MusicEndForReader() const { return m_musicEnd.load(std::memory_order_acquire); }
    int64_t VoiceFinal() const { return m_voiceFinal.load(std::memory_order_acquire); }
    // Copies frames [from, from + frames), which must lie below VoiceFinal(). False when
    // the audio side overwrote any of them meanwhile: the writer fell too far behind.
    bool Read(int64_t from, int frames, int16_t* musicStereo, int16_t* voice) const;

private:
    std::unique_ptr<int16_t[]> m_music;   // kFrames x 2
    std::unique_ptr<int16_t[]> m_voice;   // kFrames
    std::atomic<int64_t> m_musicEnd{0};
    std::atomic<int64_t> m_voiceFinal{0};
};

}  // namespace karvona
