// The audio side of the engine: one block at a time, without locks that can wait and
// without allocation. Order per block: the callers' commands; the microphone block and
// the monitor; a new song, the play-state word and the settings, sequencing and
// rendering with gains and fades; the take ring; the output mix; the voice placed beside
// what it was sung to; the clock; an end or a stop reported.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"

namespace karvona {
namespace {

constexpr int kFadeFrames = kSampleRate * 5 / 1000;   // 5 ms

}  // namespace

void Engine::TakePendingSong() {
    std::unique_lock<std::mutex> hold(m_handoverLock, std::try_to_lock);
    if (!hold.owns_lock() || !m_hasPending) return;   // a caller is mid hand-over: next block
    m_retiredSong = std::move(m_current);
    m_current = std::move(m_pendingSong);
    m_hasPending = false;
    m_sequencer.Load(m_current ? &m_current->song : nullptr, ReadySynth());
    m_takeTrack.OnSongStart(m_current ? m_current->serial : 0);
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

void Engine::RunCommands() {
    AudioCommand command;
    uint64_t last = 0;
    while (m_commands.Pop(command)) {
        switch (command.kind) {
            case CommandKind::TakeStart: m_takeTrack.Start(command.id, static_cast<uint32_t>(command.value)); break;
            case CommandKind::TakeSuspend: m_takeTrack.Suspend(command.id); break;
            case CommandKind::TakeResume: m_takeTrack.Resume(command.id); break;
            case CommandKind::TakeEnd: m_takeTrack.End(command.id); break;
            case CommandKind::MixPlay: m_mixPlayer.Play(static_cast<const StemView*>(command.pointer)); break;
            case CommandKind::MixPause: m_mixPlayer.Pause(true); break;
            case CommandKind::MixResume: m_mixPlayer.Pause(false); break;
            case CommandKind::MixStop: m_mixPlayer.Stop(); break;
            case CommandKind::MixSeek: m_mixPlayer.Seek(command.value); break;
        }
        last = command.sequence;
    }
    if (last != 0) m_commands.MarkDone(last);
}

Engine::MicTake Engine::TakeMicBlock(int frames) {
    MicTake take;
    if (!m_devices.micIn.load(std::memory_order_acquire)) return take;
    MicFeed* feed = m_mode == EngineMode::Stepped ? m_steppedMicFeed : m_micFeed.get();
    if (feed != nullptr) {
        feed->Fill(m_micBlock, frames);
        take.count = frames;   // a pulled microphone is sung right at the block it comes with
        return take;
    }
    if (m_loop == nullptr || !m_loop->CaptureOpen()) return take;
    uint32_t restarts = m_captureRing.Restarts();
    if (restarts != m_captureRestartsSeen) {
        m_captureRestartsSeen = restarts;
        m_voiceLag.Restart();
        ++m_echoPathId;
    }
    int slack = 2 * kSampleRate * m_config.captureFragmentMs / 1000;
    int64_t capturedNs = -1;
    take.count = m_captureRing.Take(m_micBlock, frames, slack, capturedNs);
    // The first sample answers the frame heard when it was captured.
    double heard = 0;
    take.serverLag = capturedNs >= 0 && m_timeline.FrameAt(capturedNs, heard)
                         ? m_voiceLag.Update(static_cast<double>(m_outputFrames) - heard)
                         : m_voiceLag.InUse();   // none came this block, or nothing was written yet
    return take;
}

// Sequences and renders the song into the stems; the frames over which the song moved.
int Engine::RenderSong(int frames, RenderedBlock& out) {
    Synth* synth = ReadySynth();
    PlayWord word = m_state.Load();
    bool live = m_current && m_current->serial == word.serial && word.state != kStopped;
    if (!live) return 0;
    int rendered = 0;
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
    return rendered;
}

void Engine::ProbeEchoPath(int64_t outputFrame, int frames, int64_t micFrame, int micCount, const float* monitor) {
    if (!m_echoPath.Probe().Listening()) return;
    ProbeBlock* block = m_echoPath.Probe().Begin();
    if (block == nullptr) return;   // the estimator is behind: it takes the gap as silence
    block->path = m_echoPathId;
    block->upsets = m_outputUpsets;
    block->outputFrame = outputFrame;
    block->micFrame = micFrame;
    block->frames = frames;
    block->micFrames = micCount;
    // What the speakers played, less the singer's own voice through the monitor, as the
    // canceller's reference is.
    for (int f = 0; f < frames; ++f) {
        int played = FloatToPcm16(0.5f * (m_output[2 * f] + m_output[2 * f + 1])) - FloatToPcm16(monitor[f]);
        block->reference[f] = static_cast<int16_t>(std::clamp(played, -32768, 32767));
    }
    std::memcpy(block->mic, m_micBlock, sizeof(int16_t) * static_cast<size_t>(micCount));
    m_echoPath.Probe().Commit();
}

void Engine::OnBlockWritten(int64_t heardNs) {
    // Heard later than the frames before it by more than the figures jitter: the output
    // ran dry in between (a stalled machine), and the speakers' path may have moved.
    constexpr int64_t kRanDryNs = 60'000'000;
    if (m_lastHeardNs > 0) {
        int64_t expected = m_lastHeardNs + (m_outputFrames - m_lastHeardFrames) * 1'000'000'000 / kSampleRate;
        if (heardNs - expected > kRanDryNs) ++m_outputUpsets;
    }
    m_lastHeardNs = heardNs;
    m_lastHeardFrames = m_outputFrames;
    m_timeline.Note(heardNs, m_outputFrames);
}

void Engine::PublishClock() {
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
}

void Engine::RenderBlock(int frames, RenderedBlock& out) {
    frames = std::clamp(frames, 0, kMaxBlockFrames);
    out.frames = frames;
    std::memset(out.stems.accompaniment, 0, sizeof(float) * 2 * frames);
    std::memset(out.stems.melody, 0, sizeof(float) * 2 * frames);
    if (!m_audioAttached.load(std::memory_order_relaxed)) m_audioAttached.store(true, std::memory_order_release);

    RunCommands();

    // The microphone: the raw voice, and the monitor the singer hears.
    MicTake mic = TakeMicBlock(frames);
    bool voice = mic.count >= 0;
    if (voice) {
        m_meter.Feed(m_micBlock, frames);
        if (m_devices.micOut.load(std::memory_order_relaxed))
            m_micChain.Process(m_micBlock, frames, m_micVolume.load(std::memory_order_relaxed),
                               m_roomWord.load(std::memory_order_relaxed), out.monitor);
        else std::memset(out.monitor, 0, sizeof(float) * frames);
    } else {
        m_meter.Silence();
        std::memset(out.monitor, 0, sizeof(float) * frames);
    }

    // The song, and its frames in the take ring.
    TakePendingSong();
    uint32_t serial = m_current ? m_current->serial : 0;
    SongTicks ticksBefore = m_sequencer.Position();
    int advanced = RenderSong(frames, out);
    BlockFacts facts;
    facts.outputFrame = m_outputFrames;
    facts.frames = frames;
    facts.ringPosition = m_takeRing.MusicEnd();
    facts.advanced = advanced;
    facts.serial = serial;
    facts.songTicks = ticksBefore;
    facts.tempo = m_tempo.load(std::memory_order_relaxed);
    facts.key = m_sequencer.Key();
    if (advanced > 0) {
        const float* music = out.stems.accompaniment;
        if (m_config.mixIncludesMelody) {
            for (int i = 0; i < 2 * advanced; ++i) m_music[i] = out.stems.accompaniment[i] + out.stems.melody[i];
            music = m_music;
        }
        m_takeRing.AppendMusic(music, advanced);
    }

    // The output: the song, the monitor and the mix playback, limited.
    for (int f = 0; f < frames; ++f) {
        m_output[2 * f] = out.stems.accompaniment[2 * f] + out.stems.melody[2 * f] + out.monitor[f];
        m_output[2 * f + 1] = out.stems.accompaniment[2 * f + 1] + out.stems.melody[2 * f + 1] + out.monitor[f];
    }
    if (m_mixPlayer.Playing()) m_mixPlayer.Render(frames, CurrentMixSettings(), m_output);
    m_outputLimiter.Process(m_output, frames);
    for (int i = 0; i < 2 * frames; ++i) out.mix[i] = FloatToPcm16(m_output[i]);

    // The voice beside what it answers: where the server's figures put it, moved by how
    // much later the speakers were measured to reach the microphone.
    m_aligner.RecordBlock(facts, m_output, out.monitor);
    if (voice) {
        const EchoReading echo{m_echoPath.DelayFrames(), m_echoPath.BleedGain(), m_echoPath.Found(), m_echoPath.Unsure(m_outputUpsets)};
        int64_t micFrame = m_aligner.PlaceVoice(m_micBlock, mic.count, mic.serverLag, echo);
        ProbeEchoPath(facts.outputFrame, frames, micFrame, mic.count, out.monitor);
    } else {
        m_aligner.NoVoice();
    }
    m_outputFrames += frames;

    PublishClock();
    if (m_mode == EngineMode::Stepped) DeliverEvents();
}

}  // namespace karvona
