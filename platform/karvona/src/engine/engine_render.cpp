// The audio side of the engine: one block at a time, without locks that can wait and
// without allocation. Order per block: take a new song, follow the play-state word and
// the settings, sequence and render, apply gains and fades, mix, publish the clock, and
// report an end or a stop.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"

namespace karvona {
namespace {

constexpr int kFadeFrames = kSampleRate * 5 / 1000;   // 5 ms

int16_t ToSample(float value) {
    float scaled = value * 32767.0f;
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

void Engine::TakePendingSong() {
    std::unique_lock<std::mutex> hold(m_handoverLock, std::try_to_lock);
    if (!hold.owns_lock() || !m_hasPending) return;   // a caller is mid hand-over: next block
    m_retiredSong = std::move(m_current);
    m_current = std::move(m_pendingSong);
    m_hasPending = false;
    m_sequencer.Load(m_current ? &m_current->song : nullptr, ReadySynth());
    m_halted = false;
    m_stopping = false;
    m_fadingIn = false;
    m_fadeGain = 1.0f;
    m_fadeFramesLeft = 0;
}

void Engine::FinishSong(int event) {
    if (Synth* synth = ReadySynth()) synth->AllSoundsOff();
    uint32_t serial = m_current->serial;
    int32_t time = SongTicksToLyricTime(m_sequencer.Position());
    bool moved = m_state.Move(serial, kPlaying, kStopped) || m_state.Move(serial, kPaused, kStopped);
    m_halted = true;
    m_stopping = false;
    if (moved) PostFromAudio({event, time});
}

void Engine::RenderBlock(int frames, RenderedBlock& out) {
    frames = std::clamp(frames, 0, kMaxBlockFrames);
    out.frames = frames;
    std::memset(out.stems.accompaniment, 0, sizeof(float) * 2 * frames);
    std::memset(out.stems.melody, 0, sizeof(float) * 2 * frames);
    Synth* synth = ReadySynth();
    if (!m_audioAttached.load(std::memory_order_relaxed)) m_audioAttached.store(true, std::memory_order_release);

    TakePendingSong();
    PlayWord word = m_state.Load();
    bool live = m_current && m_current->serial == word.serial && word.state != kStopped;
    int rendered = 0;
    if (live) {
        m_sequencer.SetKey(m_key.load(std::memory_order_relaxed), synth);
        bool stopAsked = m_stopRequest.load(std::memory_order_acquire) == word.serial;
        if (stopAsked && !m_stopping) {
            m_stopping = true;
            m_fadeFramesLeft = m_halted ? 0 : kFadeFrames;
        }
        if (word.state == kPaused && !m_halted && !m_stopping && m_fadeFramesLeft == 0) m_fadeFramesLeft = kFadeFrames;
        if (word.state == kPlaying && !m_stopping && (m_halted || m_fadeFramesLeft > 0)) {
            // Resumed, after the pause fade or in the middle of it: fade back in from here.
            if (m_halted) m_fadeGain = 0.0f;
            m_halted = false;
            m_fadeFramesLeft = 0;
            m_fadingIn = true;
        }
        bool fadingOut = m_stopping || word.state == kPaused;
        if (!m_halted) {
            rendered = fadingOut ? std::min(frames, m_fadeFramesLeft) : frames;
            if (synth != nullptr) synth->BeginBlock(rendered);
            m_sequencer.Render(0, rendered, m_tempo.load(std::memory_order_relaxed), synth, out.stems);
        }
        // Gains: accompaniment v/100, melody (v/127)^2, then the 5 ms fade.
        float accompanimentGain = m_volume.load(std::memory_order_relaxed) / 100.0f;
        float melodyLevel = m_melodyVolume.load(std::memory_order_relaxed) / 127.0f;
        float melodyGain = melodyLevel * melodyLevel;
        const float step = 1.0f / kFadeFrames;
        for (int f = 0; f < rendered; ++f) {
            if (fadingOut) m_fadeGain = std::max(0.0f, std::min(m_fadeGain, (m_fadeFramesLeft - f - 1) * step));
            else if (m_fadingIn) {
                m_fadeGain = std::min(1.0f, m_fadeGain + step);
                if (m_fadeGain >= 1.0f) m_fadingIn = false;
            }
            for (int c = 0; c < 2; ++c) {
                out.stems.accompaniment[2 * f + c] *= accompanimentGain * m_fadeGain;
                out.stems.melody[2 * f + c] *= melodyGain * m_fadeGain;
            }
        }
        if (fadingOut) {
            m_fadeFramesLeft -= rendered;
            if (m_fadeFramesLeft <= 0) {
                m_fadeFramesLeft = 0;
                if (m_stopping) FinishSong(kEventSongStopped);
                else {
                    m_halted = true;   // paused: song time stands still from here
                    m_fadeGain = 0.0f;
                }
            }
        }
        if (!m_stopping && !m_halted && m_sequencer.Ended()) FinishSong(kEventSongEnded);
    }
    for (int i = 0; i < 2 * frames; ++i) out.mix[i] = ToSample(out.stems.accompaniment[i] + out.stems.melody[i]);

    PlayWord after = m_state.Load();
    ClockSnapshot snapshot;
    snapshot.serial = after.serial;
    snapshot.state = after.state;
    bool sameSong = m_current && m_current->serial == after.serial;
    snapshot.renderedTime = sameSong ? SongTicksToLyricTime(m_sequencer.Position()) : 0;
    snapshot.publishedNs = m_mode == EngineMode::Stepped ? 0 : MonotonicNs();
    snapshot.tempoPercent = m_tempo.load(std::memory_order_relaxed);
    snapshot.latencyMs = m_outputLatencyMs.load(std::memory_order_relaxed);
    if (!sameSong || m_halted) snapshot.state = after.state == kPlaying ? kPaused : after.state;   // nothing audible moves
    m_clock.Publish(snapshot);

    if (m_mode == EngineMode::Stepped) DeliverEvents();
}

}  // namespace karvona
