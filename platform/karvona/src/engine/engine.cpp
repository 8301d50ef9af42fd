// The caller side of the engine: opening, songs, the play-state changes, settings and
// the tables. Everything here runs under m_apiLock except the lock-free readers.
#include "engine/engine.h"

#include <algorithm>
#include <cstring>

#include "io/path_text.h"
#include "song/kvs_format.h"

namespace karvona {
namespace {

// FluidSynth's soundfont loader has not been measured for stack depth; give it room.
constexpr size_t kSynthLoaderStackBytes = 1024 * 1024;
constexpr size_t kEventThreadStackBytes = 256 * 1024;

}  // namespace

Engine::Engine(EngineMode mode, std::optional<AudioSettings> devices)
    : m_mode(mode), m_audioSettings(std::move(devices)), m_take(m_takeRing, m_takeEvents, mode == EngineMode::Threaded) {}

Engine::~Engine() { Shutdown(-1); }

int Engine::Open(const std::string& utf8Path) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (m_open.load(std::memory_order_relaxed)) return kAlreadyOpen;
    OpenedData opened = OpenDataPath(utf8Path);
    if (opened.result < 0) return opened.result;
    m_config = opened.config;
    m_analysis.SetEchoCancellation(m_config.echoCancellation);
    if (m_mode == EngineMode::Threaded) {
        StartEventThread();
        m_echoPath.Start();
        StartAudioLoop();
        std::string soundFont = opened.soundFont;
        if (soundFont.empty() || !m_synthLoader.Start([this, soundFont] { LoadSynth(soundFont); }, kSynthLoaderStackBytes))
            m_synthReady.store(true, std::memory_order_release);
    } else {
        m_echoPath.Listen();   // pumped by Step
        LoadSynth(opened.soundFont);
    }
    m_open.store(true, std::memory_order_release);
    return kOpened;
}

void Engine::LoadSynth(const std::string& soundFont) {
    if (!soundFont.empty()) m_synth = Synth::Create(SynthConfig{m_config.polyphony, kSampleRate}, soundFont);
    m_synthReady.store(true, std::memory_order_release);   // without a synth the engine runs silent
}

Synth* Engine::ReadySynth() const { return m_synthReady.load(std::memory_order_acquire) ? m_synth.get() : nullptr; }

void Engine::WaitForSynth() {
    if (m_synthLoader.Started()) m_synthLoader.Join();
}

void Engine::StartEventThread() {
    m_eventThread.Start(
        [this] {
            uint32_t seen = m_eventSignal.load(std::memory_order_acquire);
            while (!m_quitEvents.load(std::memory_order_acquire)) {
                DeliverEvents();
                m_eventSignal.wait(seen, std::memory_order_acquire);
                seen = m_eventSignal.load(std::memory_order_acquire);
            }
        },
        kEventThreadStackBytes);
}

void Engine::DeliverEvents() {
    PendingEvent event;
    while (m_callerEvents.Pop(event)) m_callback.Call(event);
    while (m_audioEvents.Pop(event)) m_callback.Call(event);
}

void Engine::PostFromCaller(PendingEvent event) {
    m_callerEvents.Push(event);
    m_eventSignal.fetch_add(1, std::memory_order_release);
    m_eventSignal.notify_one();
}

void Engine::PostFromAudio(PendingEvent event) {
    m_audioEvents.Push(event);
    m_eventSignal.fetch_add(1, std::memory_order_release);
    m_eventSignal.notify_one();
}

void Engine::StartAudioLoop() {
    AudioSettings settings = m_audioSettings.value_or(AudioSettings::FromEnvironment());
    m_deviceFactory = MakeDeviceFactory(settings);
    m_micFeed = m_deviceFactory->OpenMicFeed();
    m_loop = std::make_unique<AudioLoop>(*this, m_devices, *m_deviceFactory, m_config, settings.timeScale, m_captureRing,
                                         m_micFeed == nullptr);
    m_loop->Start();
}

void Engine::Shutdown(int waitMs) {
    // One budget for the whole of it (negative: no limit): each wait gets what is left.
    const int64_t deadlineNs = MonotonicNs() + static_cast<int64_t>(waitMs) * 1000000;
    auto left = [&] { return waitMs < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, (deadlineNs - MonotonicNs()) / 1000000)); };
    // The audio side first: nothing renders, writes to a device or fills the take after this.
    if (m_loop) m_loop->Stop(left());
    m_echoPath.Stop();
    m_analysis.Stop(left());
    m_analysis.StopKeyTest();   // a key test left running ends with its WAV whole
    if (m_saver.Busy()) m_saver.Wait(left());
    {
        std::lock_guard<std::mutex> hold(m_apiLock);
        m_take.Close(waitMs < 0 ? 1000 : left());
        m_take.DeleteFiles();
        m_testSound.Finish(left());
    }
    m_callback.Set(nullptr);
    m_quitEvents.store(true, std::memory_order_release);
    m_eventSignal.fetch_add(1, std::memory_order_release);
    m_eventSignal.notify_one();
    if (m_eventThread.Started()) {
        // A callback stuck in its caller's code must not hold the process at exit.
        if (m_eventThread.WaitFor(left())) m_eventThread.Join();
        else m_eventThread.Detach();
    }
    if (m_synthLoader.Started()) {
        if (m_synthLoader.WaitFor(left())) m_synthLoader.Join();
        else m_synthLoader.Detach();
    }
}

int Engine::SetCallback(KarvoEventCallback callback) {
    m_callback.Set(callback);
    return 0;
}

void Engine::HandOver(std::unique_ptr<LoadedSong> song) {
    std::unique_ptr<LoadedSong> retired, replaced;
    {
        std::lock_guard<std::mutex> hold(m_handoverLock);
        retired = std::move(m_retiredSong);
        replaced = std::move(m_pendingSong);   // posted but never taken: superseded
        m_pendingSong = std::move(song);
        m_hasPending = true;
    }
    // retired and replaced are freed here, on the caller's thread, never on the audio side.
}

int Engine::PlayFromBuffer(const void* data, int length) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return kPlayNotOpen;
    WaitForSynth();
    auto loaded = std::make_unique<LoadedSong>();
    int result = ParseSong(data, length, loaded->song);
    uint32_t serial = ++m_nextSerial;
    // The records start again with the song, before its first block can reach the tap.
    m_analysis.StartSong(result == kSongIntact ? serial : 0, result == kSongIntact ? loaded->song.MelodyNotes(0) : std::vector<MelodyNote>{});
    if (result != kSongIntact) {
        HandOver(nullptr);   // whatever played stops; the queue moves on through the event
        m_state.Store(serial, kStopped);
        PostFromCaller({kEventSongFailed, 0});
        return result;
    }
    loaded->serial = serial;
    HandOver(std::move(loaded));
    m_state.Store(serial, kPlaying);
    m_devices.Bump(m_devices.outputOpens);   // an explicit start: a closed output opens again
    return 0;
}

int Engine::SetEvaluating(int on) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    if (on != 0 && m_mode == EngineMode::Threaded) m_analysis.StartThread();
    m_analysis.SetEvaluating(on != 0);
    return on != 0 ? 1 : 0;
}

int Engine::KeySetWavName(const std::string& utf8Path) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    m_keyWavPath = WithForwardSlashes(utf8Path);
    return 0;
}

int Engine::KeyStart(int sex, int trained) {
    {
        std::lock_guard<std::mutex> hold(m_apiLock);
        if (!m_open.load(std::memory_order_relaxed)) return 0;
        if (m_mode == EngineMode::Threaded) m_analysis.StartThread();
        if (!m_analysis.StartKeyTest(m_keyWavPath, sex, trained != 0)) return -1;
        if (!m_keyTurnedMicOn) m_keyTurnedMicOn = !m_devices.micIn.load(std::memory_order_acquire);
    }
    return MicInStart();
}

int Engine::KeyStop() {
    bool micOff = false;
    int key = 0;
    {
        std::lock_guard<std::mutex> hold(m_apiLock);
        key = m_analysis.StopKeyTest();
        micOff = m_keyTurnedMicOn;
        m_keyTurnedMicOn = false;
    }
    // The microphone goes back to how the test found it.
    if (micOff) MicInStop();
    return key;
}

int Engine::ScoreRecords(const void** records, void* summary) const {
    const ScoreBoard& board = m_analysis.Board();
    int count = 0;
    const ScoreRecord* first = board.Records(count);
    if (records != nullptr) *records = first;
    if (summary != nullptr) {
        ScoreSummary values = board.Summary();
        values.recordCount = count;
        std::memcpy(summary, &values, sizeof values);
    }
    return count;
}

int Engine::OpenLyricsFromBuffer(const void* data, int length) {
    if (!m_open.load(std::memory_order_acquire)) return 0;
    // The parse and the tables take a while for a large song; callers polling meanwhile
    // must not wait for them, so no lock is held until the tables are swapped in.
    const uint64_t ticket = m_lyricsOpens.fetch_add(1, std::memory_order_relaxed) + 1;
    auto facts = std::make_unique<SongFacts>();
    Song song;
    int result = ParseSong(data, length, song);
    if (result == kSongIntact) facts->Build(song);
    std::unique_ptr<const SongFacts> freed;
    {
        std::lock_guard<std::mutex> hold(m_factsLock);
        if (ticket > m_factsTicket) {   // an open that began later and finished first wins
            m_factsTicket = ticket;
            freed = std::move(m_oldFacts);
            m_oldFacts = std::move(m_facts);
            m_facts = std::move(facts);
        }
    }
    return result == kSongIntact ? 0 : result;   // what is freed goes here, outside the lock
}

int Engine::PauseStop() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    PlayWord word = m_state.Load();
    if (word.state == kPlaying) m_state.Move(word.serial, kPlaying, kPaused);
    return m_state.Load().state;
}

int Engine::PausePlay() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    PlayWord word = m_state.Load();
    if (word.state == kPaused) m_state.Move(word.serial, kPaused, kPlaying);
    if (m_open.load(std::memory_order_relaxed)) m_devices.Bump(m_devices.outputOpens);
    return m_state.Load().state;
}

int Engine::Stop() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    PlayWord word = m_state.Load();
    if (word.state == kStopped) return 0;
    m_stopRequest.store(word.serial, std::memory_order_release);
    if (!m_audioAttached.load(std::memory_order_acquire) && m_state.Move(word.serial, word.state, kStopped))
        PostFromCaller({kEventSongStopped, 0});
    return 0;
}

int Engine::MidiTime() {
    if (!m_open.load(std::memory_order_acquire)) return 0;
    return m_clock.Read(MonotonicNs(), m_mode == EngineMode::Stepped);
}

int Engine::SetVolume(int volume) {
    if (!IsOpen()) return 0;   // calls before opening change nothing
    volume = std::clamp(volume, 0, 200);
    m_volume.store(volume, std::memory_order_relaxed);
    return volume;
}

int Engine::SetTempo(int percent) {
    if (!IsOpen()) return 0;   // calls before opening change nothing
    percent = std::clamp(percent, 50, 200);
    m_tempo.store(percent, std::memory_order_relaxed);
    return percent;
}

int Engine::SetKey(int semitones) {
    if (!IsOpen()) return 0;   // calls before opening change nothing
    semitones = std::clamp(semitones, -12, 12);
    m_key.store(semitones, std::memory_order_relaxed);
    return semitones;
}

int Engine::SetMelodyVolume(int volume) {
    if (!IsOpen()) return 0;   // calls before opening change nothing
    volume = std::clamp(volume, 0, 127);
    m_melodyVolume.store(volume, std::memory_order_relaxed);
    return volume;
}

int Engine::SetAudioId(int index) {
    if (!IsOpen()) return 0;
    m_devices.outIndex.store(index < 0 ? -1 : index, std::memory_order_release);
    m_devices.Bump(m_devices.outputIndexChanges);
    return 0;
}

int Engine::SetAudioInId(int index) {
    if (!IsOpen()) return 0;
    m_devices.inIndex.store(index < 0 ? -1 : index, std::memory_order_release);
    m_devices.Bump(m_devices.inputIndexChanges);
    return 0;
}

int Engine::SetDeviceError(int lost) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    if (lost != 0) {   // a song cannot go on without its device: it waits, paused
        PlayWord word = m_state.Load();
        if (word.state == kPlaying) m_state.Move(word.serial, kPlaying, kPaused);
        m_devices.Bump(m_devices.closes);
    }
    return 0;
}

void Engine::OnOutputLost() {
    PlayWord word = m_state.Load();
    if (word.state == kPlaying) m_state.Move(word.serial, kPlaying, kPaused);
}

void Engine::SetOutputLatency(int milliseconds) { m_outputLatencyMs.store(std::max(0, milliseconds), std::memory_order_relaxed); }

const SongFacts& Engine::FactsLocked() const {
    static const SongFacts none;   // before the first song: the neutral answers
    return m_facts ? *m_facts : none;
}

int Engine::LyricTable(int part, TableKind kind, const void** records, int* count, int units) {
    std::lock_guard<std::mutex> hold(m_factsLock);
    int n = 0;
    const uint8_t* table = FactsLocked().Table(part, kind, units != 0, n);
    if (records != nullptr) *records = table;
    if (count != nullptr) *count = n;
    return n;
}

int Engine::MelodyType(int part) {
    std::lock_guard<std::mutex> hold(m_factsLock);
    return FactsLocked().MelodyType(part);
}

int Engine::TopNote(int direction) {
    std::lock_guard<std::mutex> hold(m_factsLock);
    return FactsLocked().TopNote(direction);
}

int Engine::SingerLevelShift(int level, int sex) {
    std::lock_guard<std::mutex> hold(m_factsLock);
    return FactsLocked().SingerKeyShift(level, sex);
}

}  // namespace karvona
