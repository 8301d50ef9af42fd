// The prompt player's worker: it takes the newest request, ends the sound on the device
// and starts the new one. Opening the device can take up to the sound layer's time-out
// when the server is slow, which is why this never runs on the caller's thread.
#include "karvo/prompt/prompt_player.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "karvo/audio/wave_out.h"
#include "karvo/text_codec.h"
#include "karvo/worker_thread.h"
#include "wave_file.h"

namespace karvo::prompt {

namespace {

bool SameFormat(const audio::PcmFormat& a, const audio::PcmFormat& b) {
    return a.channels == b.channels && a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample;
}

}  // namespace

struct PromptPlayer::Worker {
    struct Sound {
        audio::PcmFormat format;
        std::vector<uint8_t> data;
    };

    static std::shared_ptr<const Sound> ReadSound(const std::filesystem::path& file) {
        std::optional<wave::LoadedWave> wave;
        try {
            wave = wave::ReadWaveFile(file.string(), kPromptDataCap);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        if (!wave || !wave->pcm || wave->data.empty()) return nullptr;
        auto sound = std::make_shared<Sound>();
        sound->format = {wave->format.channels, wave->format.sampleRate, wave->format.bitsPerSample};
        sound->data = std::move(wave->data);
        return sound;
    }

    std::mutex lock;
    std::condition_variable wake;
    std::shared_ptr<const Sound> pending;   // guarded by lock: the newest sound asked for
    bool stopWanted = false;                // guarded by lock
    bool quit = false;                      // guarded by lock
    WorkerThread thread;                    // started with the first sound, under lock

    // The worker thread's own.
    std::unique_ptr<audio::WaveOut> device;
    audio::PcmFormat deviceFormat;
    std::shared_ptr<const Sound> playing;   // the buffer the device reads: kept until a Reset

    ~Worker() {
        {
            std::lock_guard<std::mutex> guard(lock);
            quit = true;
        }
        wake.notify_all();
        thread.Join();
    }

    // Takes the request and wakes the worker, starting it the first time.
    void Ask(std::shared_ptr<const Sound> sound) {
        std::lock_guard<std::mutex> guard(lock);
        if (!sound && !thread.Started()) return;   // nothing ever played: nothing to end
        pending = std::move(sound);
        stopWanted = pending == nullptr;
        if (!thread.Started()) thread.Start([this] { Run(); });
        wake.notify_all();
    }

    // A newer request or the end came while the device opened.
    bool Overtaken() {
        std::lock_guard<std::mutex> guard(lock);
        return pending != nullptr || stopWanted || quit;
    }

    void Run() {
        for (;;) {
            std::shared_ptr<const Sound> next;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [this] { return quit || pending || stopWanted; });
                if (quit) break;
                next = std::move(pending);
                pending.reset();
                stopWanted = false;
            }
            if (device) device->Reset();
            playing.reset();
            if (next) Begin(std::move(next));
        }
        if (device) device->Reset();
        device.reset();
        playing.reset();
    }

    void Begin(std::shared_ptr<const Sound> sound) {
        if (!device || !device->Alive() || !SameFormat(deviceFormat, sound->format)) {
            device.reset();
            device = audio::WaveOut::Open(sound->format, nullptr);
            if (!device) return;   // no server or a format it refuses: the prompt is silent
            deviceFormat = sound->format;
        }
        if (Overtaken()) return;   // the loop ends or replaces it next
        playing = std::move(sound);
        if (!device->Write(playing->data.data(), playing->data.size())) playing.reset();
    }
};

PromptPlayer::PromptPlayer() : m_worker(std::make_unique<Worker>()) {}

PromptPlayer::~PromptPlayer() = default;

bool PromptPlayer::PlaySound(const wchar_t* sound, uint32_t flags) {
    if ((flags & SND_PURGE) != 0 || sound == nullptr) {
        Stop();
        return true;
    }
    std::wstring path(sound);
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    const std::string file = WideToUtf8(path);
    // A path that does not convert whole would name another file.
    if (Utf8ToWide(file) != path) {
        Stop();
        return false;
    }
    return Play(file);
}

bool PromptPlayer::Play(const std::filesystem::path& file) {
    std::shared_ptr<const Worker::Sound> sound = Worker::ReadSound(file);
    if (!sound) {
        Stop();
        return false;
    }
    m_worker->Ask(std::move(sound));
    return true;
}

void PromptPlayer::Stop() { m_worker->Ask(nullptr); }

}  // namespace karvo::prompt
