// The engine behind the C entry points. Callers (the "window" side) take m_apiLock and
// talk to the audio side only through atomics, the play-state word and the song
// hand-over slot; the audio side (RenderBlock) never takes m_apiLock and never waits.
//
// Modes:
//   Threaded  the C library's engine: an event thread runs the callback. The audio loop
//             that calls RenderBlock (with a device, or paced by the clock) plugs in here.
//   Stepped   tests: no threads at all. The test calls Step(frames); events and
//             callbacks run inline at the end of each block, and the clock is the
//             rendered song time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/data_file.h"
#include "engine/event_queue.h"
#include "engine/play_state.h"
#include "engine/song_clock.h"
#include "karvo/worker_thread.h"
#include "lyrics/lyric_tables.h"
#include "song/song.h"
#include "synth/sequencer.h"
#include "synth/stem_block.h"
#include "synth/synth.h"

namespace karvona {

enum class EngineMode { Threaded, Stepped };

// A block as the audio side produced it: the two stems after their gains and fades, and
// their mix as the device takes it.
struct RenderedBlock {
    StemBlock stems;
    int16_t mix[kMaxBlockFrames * 2];
    int frames = 0;
};

// Failure result of KarvoPlayFromBuffer for a buffer that passed the checksum test but
// whose content is not a song the engine can play; the other failures are the test's.
inline constexpr int kPlayNotOpen = -10;
inline constexpr int kInternalFault = -100;

class Engine {
public:
    explicit Engine(EngineMode mode);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- caller side (the C entry points) ---
    int Open(const std::string& utf8Path);
    int SetCallback(KarvoEventCallback callback);
    int PlayFromBuffer(const void* data, int length);
    int OpenLyricsFromBuffer(const void* data, int length);
    int PlayState() const { return m_state.Load().state; }
    int PauseStop();
    int PausePlay();
    int Stop();
    int MidiTime();
    int SetVolume(int volume);
    int SetTempo(int percent);
    int SetKey(int semitones);
    int SetMelodyVolume(int volume);
    int SetAudioId(int index);
    int SetAudioInId(int index);
    int SetDeviceError(int lost);
    // The lyric tables and melody facts of the song given to OpenLyricsFromBuffer.
    int LyricTable(int part, TableKind kind, const void** records, int* count, int units);
    int MelodyType(int part);
    int TopNote(int direction);
    int SingerLevelShift(int level, int sex);

    // Ends the threads (at most `waitMs` each); no callback comes afterwards.
    void Shutdown(int waitMs);

    // --- audio side: the one thread that renders ---
    // Until a first block is rendered there is no audio side to finish a stop, so
    // Stop() completes it at once: a caller polling for "stopped" never waits forever.
    void RenderBlock(int frames, RenderedBlock& out);
    // What the output device holds but has not played yet; the song clock reads that far
    // behind the rendered time.
    void SetOutputLatency(int milliseconds);
    // Stepped mode: renders `frames` in blocks of the configured size, each handed to
    // `sink` when given, then runs the pending callbacks.
    template <typename Sink>
    void Step(int frames, Sink&& sink) {
        static thread_local RenderedBlock block;
        while (frames > 0) {
            int n = frames < m_config.blockFrames ? frames : m_config.blockFrames;
            RenderBlock(n, block);
            sink(block);
            frames -= n;
        }
    }
    void Step(int frames) { Step(frames, [](const RenderedBlock&) {}); }

    const EngineConfig& Config() const { return m_config; }
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    // Stepped and threaded event delivery both end here; the event thread calls it.
    void DeliverEvents();

private:
    struct LoadedSong {
        Song song;
        uint32_t serial = 0;
    };

    void LoadSynth(const std::string& soundFont);
    Synth* ReadySynth() const;
    void WaitForSynth();
    void HandOver(std::unique_ptr<LoadedSong> song);
    void PostFromCaller(PendingEvent event);
    void PostFromAudio(PendingEvent event);
    void StartEventThread();

    // audio side helpers
    void TakePendingSong();
    void FinishSong(int event);

    const EngineMode m_mode;
    std::mutex m_apiLock;   // serialises the caller side
    std::atomic<bool> m_open{false};
    EngineConfig m_config;   // written by Open under m_apiLock before m_open is set

    // The synth is made by a loader (a thread in threaded mode) and used by the audio
    // side only once m_synthReady is set.
    std::unique_ptr<Synth> m_synth;
    std::atomic<bool> m_synthReady{false};
    karvo::WorkerThread m_synthLoader;

    // Song hand-over: callers put a parsed song in m_pendingSong; the audio side takes it
    // with a try-lock and leaves the song it replaced in m_retiredSong, which callers free.
    std::mutex m_handoverLock;
    bool m_hasPending = false;                   // guarded by m_handoverLock
    std::unique_ptr<LoadedSong> m_pendingSong;   // guarded by m_handoverLock
    std::unique_ptr<LoadedSong> m_retiredSong;   // guarded by m_handoverLock
    uint32_t m_nextSerial = 0;                   // guarded by m_apiLock

    PlayStateWord m_state;
    std::atomic<uint32_t> m_stopRequest{0};   // serial of the song KarvoStop asked to stop
    std::atomic<bool> m_audioAttached{false};  // set by the first rendered block
    std::atomic<int> m_volume{100};           // accompaniment, 0..200
    std::atomic<int> m_melodyVolume{127};     // 0..127
    std::atomic<int> m_tempo{100};            // 50..200
    std::atomic<int> m_key{0};                // -12..12
    std::atomic<int> m_audioOutIndex{-1};
    std::atomic<int> m_audioInIndex{-1};
    std::atomic<bool> m_deviceLost{false};
    std::atomic<int> m_outputLatencyMs{0};
    SongClock m_clock;

    // Audio side only.
    std::unique_ptr<LoadedSong> m_current;
    Sequencer m_sequencer;
    bool m_halted = false;        // paused: nothing is rendered and song time stands still
    float m_fadeGain = 1.0f;
    int m_fadeFramesLeft = 0;     // frames left of a fade out before a pause or a stop
    bool m_fadingIn = false;
    bool m_stopping = false;

    // Events and the callback.
    EventRing m_audioEvents;
    EventRing m_callerEvents;   // pushed under m_apiLock
    CallbackSlot m_callback;
    std::atomic<uint32_t> m_eventSignal{0};
    std::atomic<bool> m_quitEvents{false};
    karvo::WorkerThread m_eventThread;

    // Lyric tables of the last OpenLyricsFromBuffer; guarded by m_apiLock.
    SongFacts m_facts;
};

}  // namespace karvona
