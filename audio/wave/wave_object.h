// What a Wave object does, without its component wrapping: one PCM wave file in memory,
// a chosen range of whole seconds, played through the default output, saved whole or
// cut, and handed to the caller. Calls come from one thread; the device's notices come
// on its own thread and touch only the two playback marks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "kvcom/types.h"
#include "karvo/audio/wave_out.h"
#include "wave_file.h"

namespace karvo::wave {

// Playback states as GetPlayStatus reports them.
inline constexpr LONG kStatusPlaying = 1;
inline constexpr LONG kStatusPaused = 2;
inline constexpr LONG kStatusStopped = 3;

class WaveObject {
public:
    WaveObject() = default;
    ~WaveObject();
    WaveObject(const WaveObject&) = delete;
    WaveObject& operator=(const WaveObject&) = delete;

    // S_OK also when the file cannot be opened or is no PCM wave file: then nothing is
    // loaded. E_POINTER for a null path.
    HRESULT Load(const wchar_t* path);
    // S_FALSE when the file cannot be created or written.
    HRESULT Save(const wchar_t* path);
    HRESULT SaveCutWavFile(const wchar_t* path);
    // S_FALSE when the device refused; the state is then what it was.
    HRESULT Play();
    HRESULT Stop();
    HRESULT Pause();
    HRESULT GetPlayStatus(LONG* status) const;
    HRESULT GetTotalTime(LONG* seconds) const;
    // Whole seconds; every range is clipped to the data.
    HRESULT SetBeginPlayTime(LONG seconds);
    HRESULT SetEndPlayTime(LONG seconds);
    HRESULT SaveAsMp3(const unsigned short* path);
    HRESULT GetConverMp3Percent(int* percent) const;
    // A pointer into the loaded data at the range's start (valid until the next Load or
    // the object's end), the range's length in bytes and the sample rate.
    HRESULT GetPCMBuffer(uint8_t** buffer, int* length, int* sampleRate);

    bool HasDevice() const { return m_device != nullptr; }

private:
    void ReleaseFile();
    HRESULT SaveRange(const wchar_t* path, size_t offset, size_t length) const;
    void OnDeviceNotice(audio::WaveOutNotice notice);

    int32_t m_totalTime = 0;       // whole seconds of data
    int32_t m_beginTime = 0;       // the chosen range, in seconds
    int32_t m_endTime = 0;
    int32_t m_bytesPerSecond = 0;
    int32_t m_remainder = 0;       // data bytes after the last whole second
    int32_t m_beginOffset = 0;     // bytes; the range always lies inside the data
    int32_t m_playLength = 0;
    int32_t m_mp3Percent = 0;
    RiffHeader m_riff;
    WaveFormatRecord m_format;
    std::vector<uint8_t> m_data;
    std::unique_ptr<audio::WaveOut> m_device;
    std::atomic<bool> m_stopped{true};   // written by the device thread too
    std::atomic<bool> m_paused{false};   // written by the device thread too
};

}  // namespace karvo::wave
