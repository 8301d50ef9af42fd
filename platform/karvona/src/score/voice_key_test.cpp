// Recording, levels and the highest held note.
#include "score/voice_key_test.h"

#include <cmath>

#include "lyrics/singer_level.h"

namespace karvona {
namespace {
constexpr float kKeyConfidence = 0.7f;
constexpr float kKeyVoiceFloorRms = 60;
// A tracker dropout this short (17 ms) does not break a held note.
constexpr int kMissedFramesAllowed = 3;
constexpr double kFrameSeconds = static_cast<double>(VoiceFrontEnd::kHop) / VoiceFrontEnd::kRate;
}  // namespace

// Returns false only when a WAV was asked for and could not be created; the test still runs then,
// without a file. An empty path records nothing and returns true.
bool VoiceKeyTest::Start(const std::string& wavPath, int sex, bool trained) {
    CloseWav();
    m_spectrum.Reset();
    m_recorded = m_sinceHeader = 0;
    bool male = sex == 1;
    m_lowestNote = male ? 40 : 48;
    m_highestNote = male ? 84 : 96;
    // Rounded up to whole frames of about 5.8 ms: 0.25 s gives 44 frames, 0.4 s gives 69.
    m_holdFrames = static_cast<int>(std::ceil((trained ? 0.25 : 0.4) / kFrameSeconds));
    m_runNote = -1;
    m_runFrames = m_missed = 0;
    m_highestHeld = -1;
    m_highKey.store(0, std::memory_order_relaxed);
    bool ok = true;
    if (!wavPath.empty()) {
        m_wavOpen = m_wav.Create(wavPath);
        ok = m_wavOpen;
    }
    // Raised last, after the state above is reset, because both push methods do nothing while it
    // is down.
    m_active.store(true, std::memory_order_release);
    return ok;
}

int VoiceKeyTest::Stop() {
    m_active.store(false, std::memory_order_release);
    CloseWav();
    return HighKey();
}

void VoiceKeyTest::CloseWav() {
    if (m_wavOpen) m_wav.Finish(false);
    m_wavOpen = false;
}

void VoiceKeyTest::PushSamples(const int16_t* mic, int count) {
    if (!Active()) return;
    // The last block is cut so that the recording ends exactly at the limit.
    if (m_recorded + count > kLongestFrames) count = static_cast<int>(kLongestFrames - m_recorded);
    if (count > 0) {
        m_spectrum.Push(mic, count);
        if (m_wavOpen && !m_wav.Append(mic, static_cast<size_t>(count))) CloseWav();   // a full disk ends the file, not the test
        m_recorded += count;
        m_sinceHeader += count;
        if (m_wavOpen && m_sinceHeader >= 44100) {
            m_wav.UpdateHeader();
            m_sinceHeader = 0;
        }
    }
    if (m_recorded >= kLongestFrames) {
        m_active.store(false, std::memory_order_release);
        CloseWav();
    }
}

void VoiceKeyTest::PushPitch(const PitchFrame& frame) {
    if (!Active()) return;
    bool heard = frame.midi > 0 && frame.confidence > kKeyConfidence && frame.voiceRms >= kKeyVoiceFloorRms;
    double midi = frame.midi;
    // Octave errors are folded into the singer's range: for a male, 86 becomes 74. The range is
    // wider than an octave, so one loop cannot overshoot into the other.
    if (heard) {
        while (midi > m_highestNote + 0.5) midi -= 12;
        while (midi < m_lowestNote - 0.5) midi += 12;
    }
    // Measured against the run's rounded note, not the previous frame, so a slow slide starts a
    // new run once it is over half a semitone away.
    if (heard && m_runNote >= 0 && std::fabs(midi - m_runNote) <= 0.5) {
        ++m_runFrames;
        m_missed = 0;
    } else if (heard) {
        m_runNote = static_cast<int>(std::lround(midi));
        m_runFrames = 1;
        m_missed = 0;
    } else if (++m_missed > kMissedFramesAllowed) {
        m_runNote = -1;
        m_runFrames = 0;
    }
    // Counted as soon as the hold is long enough, without waiting for the note to end.
    if (m_runNote > m_highestHeld && m_runFrames >= m_holdFrames) {
        m_highestHeld = m_runNote;
        m_highKey.store(m_runNote - kKeyToMidi, std::memory_order_relaxed);
    }
}

}  // namespace karvona
