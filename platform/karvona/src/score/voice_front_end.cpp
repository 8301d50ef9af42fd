// Decimation by a windowed-sinc FIR, speexdsp's canceller, aubio's YIN.
#include "score/voice_front_end.h"

#include <aubio/aubio.h>
#include <speex/speex_echo.h>

#include <algorithm>
#include <cmath>

namespace karvona {

struct VoiceFrontEnd::Libraries {
    SpeexEchoState* echo = nullptr;
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* out = nullptr;

    void Make(bool cancelEcho) {
        if (cancelEcho) {
            // A 1024-sample tail covers 93 ms of room and device delay at 11,025 Hz.
            echo = speex_echo_state_init(kHop, 1024);
            int rate = kRate;
            speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
        }
        pitch = new_aubio_pitch("yin", kWindow, kHop, kRate);
        aubio_pitch_set_unit(pitch, "Hz");
        in = new_fvec(kHop);
        out = new_fvec(1);
    }
    void Free() {
        if (echo != nullptr) speex_echo_state_destroy(echo);
        if (pitch != nullptr) del_aubio_pitch(pitch);
        if (in != nullptr) del_fvec(in);
        if (out != nullptr) del_fvec(out);
        *this = Libraries{};
    }
};

namespace {
// Below this the microphone is taken as silent, whatever the tracker finds in its noise.
constexpr float kVoiceFloorRms = 60;
// What is left after the canceller must keep this share of the microphone's level. A
// voice keeps most of it (the canceller's DC notch takes up to half from a low voice);
// the speakers' residual is a small part of the bleed that reached the microphone.
constexpr float kVoiceShareOfMic = 0.35f;
// The voice's share of the energy the canceller left: when the canceller took nothing
// out, the voice must be as loud as the speakers, and the speakers alone pass only when
// their level was foreseen 30 % short.
constexpr double kVoiceShareOfLeft = 0.5;
// How far the speakers' sound may lie from where it was measured: 30 ms, in decimated
// samples; 150 ms while the path may have moved (after the output ran dry, or once the
// estimator no longer finds the delay in use), until the delay is found again: a machine
// stalled for half a second moved a loopback path by 40 to 110 ms.
constexpr int kForeseenSpread = 330;
constexpr int kUnsureForeseenSpread = 1654;
// With the speakers in the microphone, a voice is heard in this many hops in a row (17 ms).
constexpr int kLeastVoicedHops = 3;
}  // namespace

VoiceFrontEnd::VoiceFrontEnd(bool cancelEcho) : m_cancelEcho(cancelEcho), m_libraries(std::make_unique<Libraries>()) {
    // Low pass at 4.6 kHz, below the new Nyquist of 5.5 kHz; Hamming window, unity gain.
    const double cutoff = 4600.0 / 44100.0;
    double sum = 0;
    for (int i = 0; i < kTaps; ++i) {
        double n = i - (kTaps - 1) / 2.0;
        double sinc = n == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * n) / (M_PI * n);
        double window = 0.54 - 0.46 * std::cos(2 * M_PI * i / (kTaps - 1));
        m_coefficients[i] = static_cast<float>(sinc * window);
        sum += sinc * window;
    }
    for (float& c : m_coefficients) c = static_cast<float>(c / sum);
    m_libraries->Make(m_cancelEcho);
}

VoiceFrontEnd::~VoiceFrontEnd() { m_libraries->Free(); }

void VoiceFrontEnd::Reset() {
    m_libraries->Free();
    m_libraries->Make(m_cancelEcho);
    for (float& v : m_micHistory) v = 0;
    for (float& v : m_refHistory) v = 0;
    m_historyAt = m_phase = m_hopFill = 0;
    m_hops = 0;
    for (SampleFacts& f : m_facts) f = SampleFacts{};
    for (float& v : m_referenceKept) v = 0;
    m_referenceCount = 0;
    m_foreseenBleed = m_micEnergy = m_cleanEnergy = 0;
    m_voicedHops = 0;
}

float VoiceFrontEnd::Decimate(const float* history, int newest) const {
    float sum = 0;
    for (int i = 0; i < kTaps; ++i) sum += m_coefficients[i] * history[(newest + kTaps - i) % kTaps];
    return sum;
}

bool VoiceFrontEnd::Push(int16_t mic, int16_t reference, const SampleFacts& facts, PitchFrame& out) {
    m_micHistory[m_historyAt] = mic;
    m_refHistory[m_historyAt] = reference;
    int newest = m_historyAt;
    m_historyAt = (m_historyAt + 1) % kTaps;
    if (++m_phase < kDecimation) return false;
    m_phase = 0;
    auto clamp16 = [](float v) { return static_cast<int16_t>(std::lround(std::fmax(-32768.f, std::fmin(32767.f, v)))); };
    m_micHop[m_hopFill] = clamp16(Decimate(m_micHistory, newest));
    m_refHop[m_hopFill] = clamp16(Decimate(m_refHistory, newest));
    m_referenceKept[m_referenceCount++ % kReferenceKept] = m_refHop[m_hopFill];
    if (++m_hopFill < kHop) return false;
    m_hopFill = 0;
    m_facts[m_hops % kHistory] = facts;
    ++m_hops;
    RunHop(out);
    return true;
}

void VoiceFrontEnd::RunHop(PitchFrame& out) {
    Libraries& lib = *m_libraries;
    if (lib.echo != nullptr) speex_echo_cancellation(lib.echo, m_micHop, m_refHop, m_cleanHop);
    else for (int i = 0; i < kHop; ++i) m_cleanHop[i] = m_micHop[i];
    double clean = 0, mic = 0;
    for (int i = 0; i < kHop; ++i) {
        lib.in->data[i] = static_cast<smpl_t>(m_cleanHop[i] / 32768.0);
        clean += static_cast<double>(m_cleanHop[i]) * m_cleanHop[i];
        mic += static_cast<double>(m_micHop[i]) * m_micHop[i];
    }
    aubio_pitch_do(lib.pitch, lib.in, lib.out);
    float hz = lib.out->data[0];
    out.confidence = aubio_pitch_get_confidence(lib.pitch);
    out.midi = hz > 20 ? static_cast<float>(69 + 12 * std::log2(hz / 440.0)) : 0.f;
    out.voiceRms = static_cast<float>(std::sqrt(clean / kHop));
    out.micRms = static_cast<float>(std::sqrt(mic / kHop));
    out.voiced = out.midi > 0 && out.confidence > kMinConfidence && out.voiceRms >= kVoiceFloorRms &&
                 out.voiceRms >= kVoiceShareOfMic * out.micRms;
    // The speakers' sound this hop, foreseen from what was played when it left them.
    const SampleFacts& newest = m_facts[(m_hops + kHistory - 1) % kHistory];
    if (lib.echo != nullptr && newest.bleedGain > 0) {
        // The path may have moved since it was measured: the loudest of what was played
        // from a spread before to a spread after.
        const int spread = newest.pathUnsure ? kUnsureForeseenSpread : kForeseenSpread;
        const int lead = std::clamp(newest.echoLead / kDecimation, 0, kReferenceKept - kHop - spread);
        double played = 0;
        for (int back = std::max(0, lead - spread); back <= lead + spread; back += kHop / 2) {
            double energy = 0;
            for (uint32_t i = 0; i < static_cast<uint32_t>(kHop); ++i) {
                double r = m_referenceKept[(m_referenceCount - kHop - static_cast<uint32_t>(back) + i) % kReferenceKept];
                energy += r * r;
            }
            played = std::max(played, energy);
        }
        double gain = newest.bleedGain;
        m_foreseenBleed = 0.5 * (m_foreseenBleed + gain * gain * played);
        m_micEnergy = 0.5 * (m_micEnergy + mic);
        m_cleanEnergy = 0.5 * (m_cleanEnergy + clean);
        // The voice is what the microphone holds beyond the speakers' foreseen sound,
        // whatever the canceller made of it; it must make up most of what the canceller
        // left, or the pitch found there is the speakers'.
        double voice = std::max(0.0, m_micEnergy - m_foreseenBleed);
        out.voiced = out.voiced && voice >= kVoiceShareOfLeft * m_cleanEnergy;
        // A voice holds its note; what the canceller lets through as a note of the
        // speakers begins is a hop or two long.
        m_voicedHops = out.voiced ? m_voicedHops + 1 : 0;
        out.voiced = m_voicedHops >= kLeastVoicedHops;
    }
    // YIN's answer is about the middle of its window: (512 - 64) / 2 samples behind the
    // newest hop, three and a half hops back.
    const SampleFacts& a = m_facts[(m_hops + kHistory - 4) % kHistory];
    const SampleFacts& b = m_facts[(m_hops + kHistory - 5) % kHistory];
    out.serial = a.serial;
    out.playing = m_hops >= 5 && a.playing && b.playing && a.serial == b.serial;
    out.songTicks = (a.songTicks + b.songTicks) / 2;
    out.key = a.key;
}

}  // namespace karvona
