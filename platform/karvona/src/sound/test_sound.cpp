// Reading the sound and feeding its stream.
#include "sound/test_sound.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "wave_file.h"

namespace karvona {
namespace {

// Test sounds are a few seconds; anything beyond a minute is not one.
constexpr size_t kTestSoundDataCap = 60u * 48000 * 2 * 4;
// The stop flag is read between chunks, so this sets how soon a sound can end: 2048 frames are
// about 46 ms at 44.1 kHz.
constexpr int kSoundChunkFrames = 2048;

// The sound as 16-bit samples, whatever PCM width the file has.
bool ToPcm16(const karvo::wave::LoadedWave& wave, std::vector<int16_t>& samples) {
    int bytesPerSample = wave.format.bitsPerSample / 8;
    if (wave.format.bitsPerSample % 8 != 0 || bytesPerSample < 1 || bytesPerSample > 4) return false;
    // The division drops an incomplete sample at the end of the data. For 24-bit sound the loop
    // keeps bytes 1 and 2 of each three; for 8-bit, 0 becomes -32768 and 255 becomes 32512.
    size_t count = wave.data.size() / static_cast<size_t>(bytesPerSample);
    samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* at = wave.data.data() + i * static_cast<size_t>(bytesPerSample);
        // The two most significant bytes; 8-bit samples are unsigned around 128.
        samples[i] = bytesPerSample == 1 ? static_cast<int16_t>((at[0] - 128) << 8)
                                         : static_cast<int16_t>(at[bytesPerSample - 2] | at[bytesPerSample - 1] << 8);
    }
    return true;
}

}  // namespace

int TestSoundPlayer::Play(DeviceFactory& factory, int waveIndex, const std::string& path, bool wait) {
    // Earlier sounds are told to stop even when the new file then turns out to be unusable.
    Stop();
    std::optional<karvo::wave::LoadedWave> wave = karvo::wave::ReadWaveFile(path, kTestSoundDataCap);
    auto samples = std::make_shared<std::vector<int16_t>>();
    if (!wave || !wave->pcm || wave->format.channels == 0 || wave->format.channels > 8 ||
        wave->format.sampleRate < 8000 || wave->format.sampleRate > 192000 || !ToPcm16(*wave, *samples))
        return -1;
    int channels = wave->format.channels;
    int rate = static_cast<int>(wave->format.sampleRate);
    // The worker holds its own references to the flag and the samples, so both outlive this call
    // and the removal of the entry. The factory is held by plain pointer and must outlive the
    // worker.
    Playing playing{std::make_unique<karvo::WorkerThread>(), std::make_shared<std::atomic<bool>>(false)};
    auto stop = playing.stop;
    DeviceFactory* devices = &factory;
    playing.worker->Start([devices, samples, stop, waveIndex, channels, rate] {
        std::unique_ptr<AudioOutput> output = devices->OpenSoundOutput(waveIndex, channels, rate);
        // The device is opened on the worker, so a failure here is not reported: Play returns 0
        // once the file has been read and the worker started.
        if (output == nullptr) return;
        size_t frames = samples->size() / static_cast<size_t>(channels);
        for (size_t at = 0; at < frames && !stop->load(std::memory_order_acquire); at += kSoundChunkFrames) {
            int run = static_cast<int>(std::min<size_t>(kSoundChunkFrames, frames - at));
            if (!output->Write(samples->data() + at * static_cast<size_t>(channels), run)) return;
        }
        if (!stop->load(std::memory_order_acquire)) output->Drain(1000);
    });
    if (wait) playing.worker->Join();
    m_playing.push_back(std::move(playing));
    return 0;
}

// Only raises the flags and clears away workers that have already finished. One still writing a
// chunk stays in the list for a later Stop or Finish.
void TestSoundPlayer::Stop() {
    for (Playing& playing : m_playing) playing.stop->store(true, std::memory_order_release);
    std::erase_if(m_playing, [](Playing& playing) {
        if (!playing.worker->Finished()) return false;
        playing.worker->Join();
        return true;
    });
}

void TestSoundPlayer::Finish(int waitMs) {
    Stop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (Playing& playing : m_playing) {
        // All workers share one deadline: with 500 ms given and 300 spent on the first, the second
        // gets 200. A negative waitMs joins without limit; a worker that overruns is detached and
        // ends by itself.
        int left = static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
        if (waitMs < 0 || playing.worker->WaitFor(left)) playing.worker->Join();
        else playing.worker->Detach();
    }
    m_playing.clear();
}

}  // namespace karvona
