// The callers' side of the take and its mix: the take's files and writer, the commands
// that tell the audio side when to record and what to play, and the save.
#include <algorithm>
#include <thread>

#include "engine/engine.h"
#include "io/path_text.h"
#include "mix/stem_view.h"

namespace karvona {
namespace {

// How long StopRecording lets the writer catch up with the audio side: the voice of the
// last frames arrives a device latency after them, and the ring holds seconds at most.
constexpr int kTakeCloseWaitMs = 3000;
// A full command queue waits for the audio side this long at most.
constexpr int kCommandWaitMs = 1000;

}  // namespace

bool Engine::PushCommand(AudioCommand command, uint64_t* sequence) {
    for (int waited = 0; !m_commands.Push(command, sequence); ++waited) {
        if (m_mode == EngineMode::Stepped) RunCommands();   // the stepping thread is the audio side
        else if (waited >= kCommandWaitMs) return false;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

MixSettings Engine::CurrentMixSettings() const {
    MixSettings settings;
    settings.voiceGain = m_mixVoiceGain.load(std::memory_order_relaxed);
    settings.musicGain = m_mixMusicGain.load(std::memory_order_relaxed);
    settings.delayMs = m_mixDelayMs.load(std::memory_order_relaxed);
    settings.roomWord = m_roomWord.load(std::memory_order_relaxed);
    return settings;
}

int Engine::SetRecordFolder(const std::string& utf8Folder) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    m_take.SetFolder(utf8Folder);
    return 0;
}

int Engine::StartRecording() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    PlayWord word = m_state.Load();
    // A song that plays (or waits, paused) is recorded from its start; with none, the
    // take is armed for the next one to start.
    uint32_t serial = word.state != kStopped ? word.serial : m_nextSerial + 1;
    if (m_take.IsOpen() && m_take.Serial() == serial && word.state != kStopped) {
        PushCommand({CommandKind::TakeResume, m_take.Id()});   // the same song again: go on
        return 0;
    }
    if (m_take.IsOpen()) PushCommand({CommandKind::TakeEnd, m_take.Id()});
    uint32_t id = ++m_nextTakeId;
    if (!m_take.Open(id, serial)) return -1;
    PushCommand({CommandKind::TakeStart, id, serial});
    return 0;
}

int Engine::SetRecording(int on) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed) || !m_take.IsOpen()) return 0;
    PushCommand({on != 0 ? CommandKind::TakeResume : CommandKind::TakeSuspend, m_take.Id()});
    return 0;
}

int Engine::StopRecording() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed) || !m_take.IsOpen()) return 0;
    PushCommand({CommandKind::TakeEnd, m_take.Id()});
    if (m_mode == EngineMode::Stepped) RunCommands();
    m_take.Close(kTakeCloseWaitMs);
    return 0;
}

int Engine::TakeSeconds() const {
    // Polled by the player while a stop or a save may hold the API lock for seconds.
    return static_cast<int>(m_take.Frames() / kSampleRate);
}

void Engine::CollectStemViews() {
    uint64_t done = m_commands.Done();
    std::erase_if(m_retiredStems, [done](const RetiredStems& retired) { return retired.sequence <= done; });
}

int Engine::MixSave(const std::string& utf8Path) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed) || utf8Path.empty()) return 0;
    if (m_saver.Busy()) return kMixSaveBusy;
    std::optional<TakeStems> stems = m_take.Stems();
    if (!stems) return kMixSaveNoTake;
    std::unique_ptr<StemView> view = StemView::Map(*stems);
    if (view == nullptr) return kMixSaveNoTake;
    return m_saver.Start(std::move(view), CurrentMixSettings(), WithForwardSlashes(utf8Path));
}

int Engine::MixPlay() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    CollectStemViews();
    std::optional<TakeStems> stems = m_take.Stems();
    std::unique_ptr<StemView> view = stems ? StemView::Map(*stems) : nullptr;
    if (view == nullptr || view->Frames() == 0) return 0;
    uint64_t sequence = 0;
    if (!PushCommand({CommandKind::MixPlay, 0, 0, view.get()}, &sequence)) return 0;
    if (m_mixStems) m_retiredStems.push_back({sequence, std::move(m_mixStems)});
    m_mixStems = std::move(view);
    m_devices.Bump(m_devices.outputOpens);
    return static_cast<int>(m_mixStems->Frames() / kSampleRate);
}

int Engine::MixPause(int pause) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    PushCommand({pause != 0 ? CommandKind::MixPause : CommandKind::MixResume});
    return 0;
}

int Engine::MixStop() {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    CollectStemViews();
    uint64_t sequence = 0;
    if (!PushCommand({CommandKind::MixStop}, &sequence)) return 0;
    if (m_mixStems) m_retiredStems.push_back({sequence, std::move(m_mixStems)});
    return 0;
}

int Engine::MixSeconds() const {
    if (m_saver.Busy()) return static_cast<int>(m_saver.FramesDone() / kSampleRate);
    return static_cast<int>(m_mixPlayer.Position() / kSampleRate);
}

int Engine::MixGoTo(int tenths) {
    std::lock_guard<std::mutex> hold(m_apiLock);
    if (!m_open.load(std::memory_order_relaxed)) return 0;
    PushCommand({CommandKind::MixSeek, 0, static_cast<int64_t>(std::max(0, tenths)) * (kSampleRate / 10)});
    return 0;
}

int Engine::SetMixVoiceGain(int gain) {
    if (!IsOpen()) return 0;
    gain = std::clamp(gain, 0, 200);
    m_mixVoiceGain.store(gain, std::memory_order_relaxed);
    return gain;
}

int Engine::SetMixMusicGain(int gain) {
    if (!IsOpen()) return 0;
    gain = std::clamp(gain, 0, 200);
    m_mixMusicGain.store(gain, std::memory_order_relaxed);
    return gain;
}

int Engine::SetMixDelay(int milliseconds) {
    if (!IsOpen()) return 0;
    milliseconds = std::clamp(milliseconds, -500, 500);
    m_mixDelayMs.store(milliseconds, std::memory_order_relaxed);
    return milliseconds;
}

}  // namespace karvona
