// FluidSynth behind the few calls the sequencer makes. Every MIDI channel renders to a
// stereo pair of its own, so the melody channels come out as a separate stem. Only the
// thread that renders may call it (FluidSynth's own locking is switched off).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "synth/stem_block.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace karvona {

struct SynthConfig {
    int polyphony = 128;
    int sampleRate = 44100;
};

class Synth {
public:
    // nullptr when FluidSynth cannot be set up or the soundfont does not load.
    static std::unique_ptr<Synth> Create(const SynthConfig& config, const std::string& soundFontPath);
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    void Send(uint8_t status, uint8_t data1, uint8_t data2);
    void NoteOff(int channel, int note);
    void AllSoundsOff();
    void Reset();   // programs, controllers and voices back to their power-on state

    // Renders frames [offset, offset + frames) of the block: channels whose bit is set in
    // melodyMask go to the melody stem, everything else (effects included) to the
    // accompaniment. Call BeginBlock first.
    void BeginBlock(int frames);
    void Render(int offset, int frames, unsigned melodyMask, StemBlock& stems);

    int ActiveVoices() const;

private:
    Synth() = default;

    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    int m_effectBuffers = 0;
    std::vector<float> m_storage;   // 32 channel buffers, then the effect buffers
    std::vector<float*> m_out;
    std::vector<float*> m_fx;
    std::vector<float*> m_outAt;   // the same buffers moved to a render offset
    std::vector<float*> m_fxAt;
    float m_sum[4][kMaxBlockFrames];   // the stems' four sides while a render is mixed
};

}  // namespace karvona
