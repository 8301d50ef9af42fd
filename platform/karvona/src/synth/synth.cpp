// FluidSynth set-up and per-channel rendering.
#include "synth/synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace karvona {
namespace {

constexpr int kChannelPairs = 16;

// Left alone, FluidSynth writes to stderr whenever voices run out; the engine has no
// console to write to, so its messages are dropped.
void DropLogMessage(int, const char*, void*) {}

void SilenceFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, DropLogMessage, nullptr);
    });
}

// Synths of one process share a soundfont's samples through FluidSynth's process-wide
// cache, which FluidSynth locks with GLib's mutex: engines opened side by side (each loads
// its synth on a thread of its own) take turns here as well, so the cache and the samples
// in it pass from one synth to the next through a lock ThreadSanitizer sees, like every
// other hand-over between the engine's threads. A synth after the first finds the samples
// in the cache, so taking turns costs little.
std::mutex& SynthLifetimeLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::unique_ptr<Synth> Synth::Create(const SynthConfig& config, const std::string& soundFontPath) {
    SilenceFluidLog();
    std::unique_ptr<Synth> synth(new Synth());
    std::lock_guard<std::mutex> turn(SynthLifetimeLock());   // let go before a failed synth is deleted
    synth->m_settings = new_fluid_settings();
    if (synth->m_settings == nullptr) return nullptr;
    fluid_settings_t* s = synth->m_settings;
    fluid_settings_setnum(s, "synth.sample-rate", config.sampleRate);
    fluid_settings_setint(s, "synth.polyphony", config.polyphony);
    fluid_settings_setint(s, "synth.audio-channels", kChannelPairs);
    fluid_settings_setint(s, "synth.audio-groups", kChannelPairs);
    fluid_settings_setint(s, "synth.threadsafe-api", 0);
    fluid_settings_setint(s, "synth.cpu-cores", 1);
    synth->m_synth = new_fluid_synth(s);
    if (synth->m_synth == nullptr) return nullptr;
    if (fluid_synth_sfload(synth->m_synth, soundFontPath.c_str(), 1) == FLUID_FAILED) return nullptr;

    synth->m_effectBuffers =
        2 * fluid_synth_count_effects_channels(synth->m_synth) * fluid_synth_count_effects_groups(synth->m_synth);
    int buffers = 2 * kChannelPairs + synth->m_effectBuffers;
    synth->m_storage.assign(static_cast<size_t>(buffers) * kMaxBlockFrames, 0.0f);
    for (int i = 0; i < buffers; ++i) {
        float* buffer = synth->m_storage.data() + static_cast<size_t>(i) * kMaxBlockFrames;
        (i < 2 * kChannelPairs ? synth->m_out : synth->m_fx).push_back(buffer);
    }
    synth->m_outAt = synth->m_out;
    synth->m_fxAt = synth->m_fx;
    return synth;
}

Synth::~Synth() {
    std::lock_guard<std::mutex> turn(SynthLifetimeLock());   // the last synth of a soundfont frees its samples
    if (m_synth != nullptr) delete_fluid_synth(m_synth);
    if (m_settings != nullptr) delete_fluid_settings(m_settings);
}

void Synth::Send(uint8_t status, uint8_t data1, uint8_t data2) {
    int channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(m_synth, channel, data1); break;
        case 0x90:
            if (data2 == 0) fluid_synth_noteoff(m_synth, channel, data1);
            else fluid_synth_noteon(m_synth, channel, data1, data2);
            break;
        case 0xA0: fluid_synth_key_pressure(m_synth, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(m_synth, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(m_synth, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(m_synth, channel, data1); break;
        case 0xE0: fluid_synth_pitch_bend(m_synth, channel, data1 | (data2 << 7)); break;
        default: break;
    }
}

void Synth::NoteOff(int channel, int note) { fluid_synth_noteoff(m_synth, channel, note); }

void Synth::AllSoundsOff() { fluid_synth_all_sounds_off(m_synth, -1); }

void Synth::Reset() { fluid_synth_system_reset(m_synth); }

int Synth::ActiveVoices() const { return fluid_synth_get_active_voice_count(m_synth); }

void Synth::BeginBlock(int frames) {
    // FluidSynth adds into its buffers.
    for (float* buffer : m_out) std::memset(buffer, 0, sizeof(float) * frames);
    for (float* buffer : m_fx) std::memset(buffer, 0, sizeof(float) * frames);
}

void Synth::Render(int offset, int frames, unsigned melodyMask, StemBlock& stems) {
    if (frames <= 0) return;
    for (size_t i = 0; i < m_out.size(); ++i) m_outAt[i] = m_out[i] + offset;
    for (size_t i = 0; i < m_fx.size(); ++i) m_fxAt[i] = m_fx[i] + offset;
    fluid_synth_process(m_synth, frames, m_effectBuffers, m_fxAt.data(), static_cast<int>(m_outAt.size()), m_outAt.data());
    // Channel by channel over contiguous buffers (the compiler vectorises these loops),
    // then interleaved once.
    float* sums[4] = {m_sum[0], m_sum[1], m_sum[2], m_sum[3]};   // accompaniment L, R; melody L, R
    for (float* sum : sums) std::memset(sum, 0, sizeof(float) * frames);
    for (int channel = 0; channel < kChannelPairs; ++channel) {
        int stem = ((melodyMask >> channel) & 1u) ? 2 : 0;
        for (int side = 0; side < 2; ++side) {
            const float* in = m_outAt[2 * channel + side];
            float* sum = sums[stem + side];
            for (int f = 0; f < frames; ++f) sum[f] += in[f];
        }
    }
    for (int i = 0; i + 1 < m_effectBuffers; i += 2)
        for (int side = 0; side < 2; ++side) {
            const float* in = m_fxAt[i + side];
            for (int f = 0; f < frames; ++f) sums[side][f] += in[f];
        }
    float* accompaniment = stems.accompaniment + 2 * offset;
    float* melody = stems.melody + 2 * offset;
    for (int f = 0; f < frames; ++f) {
        accompaniment[2 * f] = sums[0][f];
        accompaniment[2 * f + 1] = sums[1][f];
        melody[2 * f] = sums[2][f];
        melody[2 * f + 1] = sums[3][f];
    }
}

}  // namespace karvona
