// The voice as the scoring hears it. The microphone and the reference (what the speakers
// played, less the singer's own monitor) come at 44.1 kHz, each sample beside the song
// time heard when it was sung; they are decimated to 11,025 Hz, the speakers' bleed is
// cancelled from the microphone against the reference, and YIN tracks the pitch of what
// is left. Every 64 decimated samples (5.8 ms) one pitch frame comes out, timed at the
// centre of the window it was found in.
//
// What is left after the canceller is the voice only as far as the canceller took the
// speakers out, and it may still be learning the room, or the path just moved. Once the
// speakers' level in the microphone is known (the echo path's measurement), what they put
// in each frame is foreseen from what was played then; the microphone's energy beyond it
// is the voice, which must make up most of what the canceller left for a pitch to count.
#pragma once

#include <cstdint>
#include <memory>


namespace karvona {

// What goes with each input sample.
struct SampleFacts {
    uint32_t serial = 0;      // the song's serial
    bool playing = false;     // the song moved at this sample
    int64_t songTicks = 0;    // song time heard when it was sung
    int key = 0;              // semitones in force
    int echoLead = 0;         // the reference runs this many frames ahead of the speakers' sound in the microphone
    float bleedGain = 0;      // the speakers' sound in the microphone against the reference; 0: not known
    bool pathUnsure = false;  // the path may have moved since the delay was measured
};

struct PitchFrame {
    uint32_t serial = 0;      // the song's serial
    bool playing = false;     // the song moved under the whole window's centre
    int64_t songTicks = 0;    // song time at the window's centre
    int key = 0;              // semitones in force
    float midi = 0;           // the pitch heard, fractional MIDI note; 0 unvoiced
    float confidence = 0;
    float voiceRms = 0;       // the cancelled microphone, 16-bit units
    float micRms = 0;         // the microphone before the canceller
    bool voiced = false;      // a pitch, with the voice above the bleed it left
};

class VoiceFrontEnd {
public:
    static constexpr int kDecimation = 4;
    static constexpr int kRate = 44100 / kDecimation;
    static constexpr int kHop = 64;
    static constexpr int kWindow = 512;
    static constexpr float kMinConfidence = 0.6f;

    // `cancelEcho`: off when the speakers are known to be out of the microphone's reach.
    explicit VoiceFrontEnd(bool cancelEcho = true);
    ~VoiceFrontEnd();
    VoiceFrontEnd(const VoiceFrontEnd&) = delete;
    VoiceFrontEnd& operator=(const VoiceFrontEnd&) = delete;

    // Starts over: filters, canceller and tracker forget what they heard.
    void Reset();
    void SetEchoCancellation(bool on) {
        m_cancelEcho = on;
        Reset();
    }

    // One input sample with its facts; true when a pitch frame is ready in `out`.
    bool Push(int16_t mic, int16_t reference, const SampleFacts& facts, PitchFrame& out);

private:
    static constexpr int kTaps = 31;
    static constexpr int kHistory = 8;   // hops of song facts, back to the window's centre
    static constexpr int kReferenceKept = 4096;   // decimated reference, back past the longest lead and spread

    float Decimate(const float* history, int newest) const;
    void RunHop(PitchFrame& out);

    float m_coefficients[kTaps];
    float m_micHistory[kTaps] = {};
    float m_refHistory[kTaps] = {};
    int m_historyAt = 0;
    int m_phase = 0;
    int16_t m_micHop[kHop];
    int16_t m_refHop[kHop];
    int16_t m_cleanHop[kHop];
    int m_hopFill = 0;
    SampleFacts m_facts[kHistory] = {};
    float m_referenceKept[kReferenceKept] = {};
    uint32_t m_referenceCount = 0;   // decimated reference samples kept so far
    double m_foreseenBleed = 0;      // smoothed over a few hops: the speakers' energy foreseen,
    double m_micEnergy = 0;          // the microphone's
    double m_cleanEnergy = 0;        // and what the canceller left
    int m_voicedHops = 0;            // hops in a row taken for a voice
    uint32_t m_hops = 0;
    bool m_cancelEcho;
    struct Libraries;   // the canceller and the tracker
    std::unique_ptr<Libraries> m_libraries;
};

}  // namespace karvona
