// The engine behind the C entry points. Callers (the "window" side) take m_apiLock and
// talk to the audio side only through atomics, the play-state word and the song
// hand-over slot; the audio side (RenderBlock) never takes m_apiLock and never waits.
//
// Modes:
//   Threaded  the C library's engine: the audio loop renders on its own thread (paced by
//             the output device, or by the clock), an event thread runs the callback,
//             the take has a writer thread.
//   Stepped   tests: no engine threads. The test calls Step(frames); events, callbacks
//             and the take's writing run inline, the clock is the rendered song time, and
//             the microphone is a feed the test sets.
//
// Each block (RenderBlock): the callers' commands; the microphone block; the monitor
// through its gain and room effect; the song; the take ring; the output (song, monitor
// and mix playback, limited); the voice placed beside what it was sung to; the clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/audio_settings.h"
#include "engine/audio_device.h"
#include "engine/command_queue.h"
#include "engine/data_file.h"
#include "engine/event_queue.h"
#include "engine/play_state.h"
#include "engine/song_clock.h"
#include "echo_path/echo_path_tracker.h"
#include "karvo/worker_thread.h"
#include "mic/denormals.h"
#include "loop/audio_loop.h"
#include "loop/capture_ring.h"
#include "loop/device_control.h"
#include "loop/output_timeline.h"
#include "loop/voice_lag.h"
#include "lyrics/lyric_tables.h"
#include "mic/amplitude_meter.h"
#include "mic/limiter.h"
#include "mic/mic_chain.h"
#include "mic/room_presets.h"
#include "mix/mix_player.h"
#include "mix/mix_saver.h"
#include "score/analysis.h"
#include "song/song.h"
#include "sound/test_sound.h"
#include "synth/sequencer.h"
#include "synth/stem_block.h"
#include "synth/synth.h"
#include "take/analysis_tap.h"
#include "take/take_control.h"
#include "take/take_ring.h"
#include "take/take_track.h"
#include "take/voice_aligner.h"

namespace karvona {

enum class EngineMode { Threaded, Stepped };

// A block as the audio side produced it: the two stems after their gains and fades, the
// monitor (mono), and the whole output as the device takes it.
struct RenderedBlock {
    StemBlock stems;
    float monitor[kMaxBlockFrames];
    int16_t mix[kMaxBlockFrames * 2];
    int frames = 0;
};

// Failure result of KarvoPlayFromBuffer for a buffer that passed the checksum test but
// whose content is not a song the engine can play; the other failures are the test's.
inline constexpr int kPlayNotOpen = -10;
inline constexpr int kInternalFault = -100;

class Engine {
public:
    // `devices`: which devices a threaded engine opens; by default the process
    // environment's choice when Open runs.
    explicit Engine(EngineMode mode, std::optional<AudioSettings> devices = std::nullopt);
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
    // The microphone and the monitor.
    int MicInStart();
    int MicInStop();
    int MicOutPlay();
    int MicOutStop();
    int MicSetVolume(int volume);
    int MicAmplitude() const { return m_meter.Read(); }
    int MicSetRoomMode(int mode);
    int MicSetEchoLevel(int level);
    int MicSetEchoDepth(int depth);
    // The take and its mix.
    int SetRecordFolder(const std::string& utf8Folder);
    int StartRecording();
    int SetRecording(int on);
    int StopRecording();
    int TakeSeconds() const;
    int MixSave(const std::string& utf8Path);
    int MixSaving() const { return m_saver.Busy() ? 1 : 0; }
    int MixPlay();
    int MixPause(int pause);
    int MixStop();
    int MixSeconds() const;
    int MixCentiseconds() const { return static_cast<int>(m_mixPlayer.Position() / (kSampleRate / 100)); }
    int MixGoTo(int tenths);
    int SetMixVoiceGain(int gain);
    int SetMixMusicGain(int gain);
    int SetMixDelay(int milliseconds);
    // The test sound.
    int PlayWavDev(int waveIndex, const std::string& utf8Path, int flags);
    int StopWav();
    // Scoring: evaluation on or off (off flushes), the scores and records so far.
    int SetEvaluating(int on);
    const ScoreBoard& Scores() const { return m_analysis.Board(); }
    int ScoreRecords(const void** records, void* summary) const;
    // The voice key test.
    int KeySetWavName(const std::string& utf8Path);
    int KeyStart(int sex, int trained);
    int KeyStop();
    int KeyHighKey() const { return m_analysis.KeyTest().HighKey(); }
    const unsigned char* KeySpectrum() const { return m_analysis.KeyTest().Spectrum(); }
    // The lyric tables and melody facts of the song given to OpenLyricsFromBuffer.
    int LyricTable(int part, TableKind kind, const void** records, int* count, int units);
    int MelodyType(int part);
    int TopNote(int direction);
    int SingerLevelShift(int level, int sex);

    // Ends the threads (waiting at most `waitMs` in all; negative: no limit) and removes
    // the take's files; no callback comes afterwards. A thread still waiting on the sound
    // server or in a callback when the time is up is let go and uses the engine until it
    // ends: an engine destroyed right after a limited shutdown must not have one (the
    // exit hook's engine lives on to the process's end).
    void Shutdown(int waitMs);

    // The analysis's view of the singing (see analysis_tap.h); its reader enables it.
    AnalysisTap& Tap() { return m_tap; }
    // How late the speakers reach the microphone beyond the sound server's figures.
    const EchoPathTracker& EchoPath() const { return m_echoPath; }
    // Stepped engines: the microphone, pulled block by block (null: none).
    void SetMicFeed(MicFeed* feed) { m_steppedMicFeed = feed; }

    // --- audio side: the one thread that renders ---
    // Until a first block is rendered there is no audio side to finish a stop, so
    // Stop() completes it at once: a caller polling for "stopped" never waits forever.
    void RenderBlock(int frames, RenderedBlock& out);
    // What the output device holds but has not played yet; the song clock reads that far
    // behind the rendered time.
    void SetOutputLatency(int milliseconds);
    // The loop wrote the last block; `heardNs`: when its last frame will have been heard.
    void OnBlockWritten(int64_t heardNs);
    // The output failed: a playing song pauses, as when a caller reports a lost device.
    void OnOutputLost();
    // The loop writes to another output (or to none): the echo path is learned anew.
    void OnOutputChanged() {
        ++m_echoPathId;
        m_timeline.Restart();
        m_lastHeardNs = 0;
    }
    // Stepped mode: renders `frames` in blocks of the configured size, each handed to
    // `sink` when given, then runs the pending callbacks.
    template <typename Sink>
    void Step(int frames, Sink&& sink) {
        static thread_local RenderedBlock block;
        FlushDenormalsOnThisThread();
        while (frames > 0) {
            int n = frames < m_config.blockFrames ? frames : m_config.blockFrames;
            RenderBlock(n, block);
            sink(block);
            m_echoPath.Pump();
            m_take.Pump(false);
            if (m_analysis.Active()) m_analysis.Pump();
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

    void StartAudioLoop();
    // A room setting changed under the API lock; the audio side gets the packed word.
    int ChangeRoom(int (RoomSettings::*change)(int), int value);
    bool PushCommand(AudioCommand command, uint64_t* sequence = nullptr);
    void CollectStemViews();
    MixSettings CurrentMixSettings() const;
    const SongFacts& FactsLocked() const;   // under m_factsLock

    // audio side helpers
    void TakePendingSong();
    void FinishSong(int event);
    void RunCommands();
    // The block's microphone samples in m_micBlock: how many came (-1: no microphone) and
    // how far behind the block the server's figures put the first.
    struct MicTake {
        int count = -1;
        int64_t serverLag = 0;
    };
    MicTake TakeMicBlock(int frames);
    void ProbeEchoPath(int64_t outputFrame, int frames, int64_t micFrame, int micCount, const float* monitor);
    int RenderSong(int frames, RenderedBlock& out);
    void PublishClock();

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
    std::atomic<int> m_outputLatencyMs{0};
    SongClock m_clock;

    // Devices: the callers' requests, and the loop that follows them (threaded mode).
    std::optional<AudioSettings> m_audioSettings;
    DeviceControl m_devices;
    std::unique_ptr<DeviceFactory> m_deviceFactory;
    std::unique_ptr<MicFeed> m_micFeed;   // a microphone pulled by the audio side
    MicFeed* m_steppedMicFeed = nullptr;  // stepped mode: the test's
    CaptureRing m_captureRing;
    std::unique_ptr<AudioLoop> m_loop;

    // The microphone chain's settings; the room word also sets the mix's effects.
    std::atomic<int> m_micVolume{kMicVolumeUnity};
    RoomSettings m_room;                  // guarded by m_apiLock
    std::atomic<uint32_t> m_roomWord{0};
    AmplitudeMeter m_meter;

    // Commands to the audio side (the take and the mix playback).
    CommandQueue m_commands;

    // The take: the ring the audio side fills, its marks, the files (callers' side).
    TakeRing m_takeRing;
    TakeEventRing m_takeEvents;
    AnalysisTap m_tap;
    Analysis m_analysis{m_tap};   // reads the tap on its own thread (threaded mode)
    std::string m_keyWavPath;     // guarded by m_apiLock
    bool m_keyTurnedMicOn = false;  // guarded by m_apiLock
    TakeControl m_take;           // guarded by m_apiLock, but for Frames()
    uint32_t m_nextTakeId = 0;    // guarded by m_apiLock

    // The mix: its settings, the playback's stems (callers' side), the save.
    std::atomic<int> m_mixVoiceGain{100};
    std::atomic<int> m_mixMusicGain{100};
    std::atomic<int> m_mixDelayMs{0};
    std::unique_ptr<StemView> m_mixStems;   // guarded by m_apiLock: what the playback was given
    struct RetiredStems {
        uint64_t sequence;   // free once the audio side has carried out this command
        std::unique_ptr<StemView> stems;
    };
    std::vector<RetiredStems> m_retiredStems;   // guarded by m_apiLock
    MixSaver m_saver;                           // started under m_apiLock
    TestSoundPlayer m_testSound;                // guarded by m_apiLock

    // Audio side only.
    TakeTrack m_takeTrack{m_takeRing, m_takeEvents};
    VoiceAligner m_aligner{m_takeRing, m_tap};
    MicChain m_micChain;
    VoiceLag m_voiceLag;
    uint32_t m_echoPathId = 0;     // bumped when a device changes

    // The echo path's delay, measured beside the audio side from what the probe gives it.
    EchoPathTracker m_echoPath;
    Limiter m_outputLimiter;
    MixPlayer m_mixPlayer;
    int16_t m_micBlock[CaptureRing::MaxTake(kMaxBlockFrames)];
    float m_output[kMaxBlockFrames * 2];
    float m_music[kMaxBlockFrames * 2];
    int64_t m_outputFrames = 0;     // frames rendered since the engine opened
    OutputTimeline m_timeline;      // when the frames written were heard
    int64_t m_lastHeardNs = 0;      // when the frames written before the last block were heard; 0: none yet
    int64_t m_lastHeardFrames = 0;  // ...and how many there were
    uint32_t m_outputUpsets = 0;    // times the output ran dry (the echo path may have moved)
    uint32_t m_captureRestartsSeen = 0;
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

    // Lyric tables of the last OpenLyricsFromBuffer, built outside every lock, and those of
    // the song before: callers copy a table on their own threads, so a song's tables stay
    // whole while the next song opens and plays, and go when the one after it opens.
    std::atomic<uint64_t> m_lyricsOpens{0};       // tickets: the newest open wins
    std::mutex m_factsLock;                       // held only to read or swap the tables
    std::unique_ptr<const SongFacts> m_facts;     // guarded by m_factsLock
    std::unique_ptr<const SongFacts> m_oldFacts;  // guarded by m_factsLock
    uint64_t m_factsTicket = 0;                   // guarded by m_factsLock
};

}  // namespace karvona
