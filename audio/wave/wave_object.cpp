#include "wave_object.h"

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <string>

#include "karvo/text_codec.h"

namespace karvo::wave {

namespace {

// Offsets and lengths of a range are whole 4-byte groups (16-bit stereo frames).
int64_t DownToFour(int64_t bytes) { return bytes - bytes % 4; }

// The path as the file system spells it; empty when the wide text does not convert
// whole, so that a cut-short path never opens or replaces another file.
std::optional<std::string> PathText(const wchar_t* path) {
    std::wstring wide(path);
    std::string utf8 = WideToUtf8(wide);
    if (Utf8ToWide(utf8) != wide) return std::nullopt;
    return utf8;
}

}  // namespace

WaveObject::~WaveObject() { ReleaseFile(); }

void WaveObject::OnDeviceNotice(audio::WaveOutNotice) {
    m_stopped = true;
    m_paused = false;
}

void WaveObject::ReleaseFile() {
    Stop();
    m_device.reset();
    m_data.clear();
    m_data.shrink_to_fit();
}

HRESULT WaveObject::Load(const wchar_t* path) {
    if (!path) return E_POINTER;
    m_beginOffset = m_beginTime = m_endTime = m_totalTime = m_playLength = 0;
    m_bytesPerSecond = m_remainder = 0;
    ReleaseFile();
    m_riff = RiffHeader{};
    m_format = WaveFormatRecord{};

    std::optional<std::string> file = PathText(path);
    std::optional<LoadedWave> wave;
    try {
        if (file) wave = ReadWaveFile(*file);
    } catch (const std::bad_alloc&) {
        wave.reset();   // a file too big for the memory there is loads nothing
    }
    if (!wave) return S_OK;
    m_riff = wave->riff;
    m_format = wave->format;
    m_data = std::move(wave->data);

    if (wave->pcm) {
        audio::PcmFormat format{m_format.channels, m_format.sampleRate, m_format.bitsPerSample};
        m_device = audio::WaveOut::Open(format, [this](audio::WaveOutNotice notice) { OnDeviceNotice(notice); });
        m_stopped = true;
        m_paused = false;
    }

    int64_t bytesPerSecond = int64_t{m_format.channels} * m_format.bitsPerSample * m_format.sampleRate / 8;
    if (m_data.empty() || bytesPerSecond <= 0 || bytesPerSecond > INT32_MAX) return S_OK;
    // The data is capped below 2 GB, so its length and every range fit 32 bits.
    int64_t length = static_cast<int64_t>(m_data.size());
    m_bytesPerSecond = static_cast<int32_t>(bytesPerSecond);
    m_playLength = static_cast<int32_t>(length);
    m_totalTime = static_cast<int32_t>(length / bytesPerSecond);
    m_remainder = static_cast<int32_t>(length % bytesPerSecond);
    m_endTime = m_totalTime;
    return S_OK;
}

HRESULT WaveObject::SetBeginPlayTime(LONG seconds) {
    m_beginTime = seconds;
    const int64_t dataLength = m_bytesPerSecond > 0 ? static_cast<int64_t>(m_data.size()) : 0;
    int64_t offset = DownToFour(std::clamp(int64_t{seconds} * m_bytesPerSecond, int64_t{0}, dataLength));
    int64_t length = DownToFour(std::max<int64_t>((int64_t{m_endTime} - seconds) * m_bytesPerSecond, 0));
    // A range that runs to the end keeps the last partial second.
    if (m_endTime == m_totalTime) length += m_remainder;
    m_beginOffset = static_cast<int32_t>(offset);
    m_playLength = static_cast<int32_t>(std::clamp(length, int64_t{0}, dataLength - offset));
    return S_OK;
}

// Only ever shortens the range: a caller moving both ends sets the end first.
HRESULT WaveObject::SetEndPlayTime(LONG seconds) {
    m_endTime = seconds;
    const int64_t dataLength = m_bytesPerSecond > 0 ? static_cast<int64_t>(m_data.size()) : 0;
    int64_t length = m_playLength;
    int64_t wanted = (int64_t{seconds} - m_beginTime) * m_bytesPerSecond;
    if (wanted < length) length = std::max<int64_t>(wanted, 0);
    length = DownToFour(length);
    m_playLength = static_cast<int32_t>(std::clamp(length, int64_t{0}, dataLength - m_beginOffset));
    return S_OK;
}

HRESULT WaveObject::Play() {
    if (m_data.empty()) return S_OK;
    if (m_paused) {
        if (!m_device || !m_device->Restart()) return S_FALSE;
        m_paused = false;
        m_stopped = false;
        return S_OK;
    }
    if (!m_stopped) return S_OK;
    // A refused device leaves the object stopped rather than playing for ever.
    if (!m_device) return S_FALSE;
    // The marks are cleared before the write: the end of a short range may be noticed at once.
    m_stopped = false;
    if (!m_device->Write(m_data.data() + m_beginOffset, static_cast<size_t>(m_playLength))) {
        m_stopped = true;
        return S_FALSE;
    }
    return S_OK;
}

HRESULT WaveObject::Stop() {
    if (m_data.empty() || m_stopped) return S_OK;
    m_stopped = true;
    bool reset = m_device && m_device->Reset();
    m_paused = false;
    return reset ? S_OK : S_FALSE;
}

HRESULT WaveObject::Pause() {
    if (m_data.empty() || m_paused || m_stopped) return S_OK;
    if (!m_device || !m_device->Pause()) return S_FALSE;
    m_paused = true;
    return S_OK;
}

HRESULT WaveObject::GetPlayStatus(LONG* status) const {
    if (!status) return E_POINTER;
    bool paused = m_paused;
    bool stopped = m_stopped;
    *status = !paused && !stopped ? kStatusPlaying : paused ? kStatusPaused : kStatusStopped;
    return S_OK;
}

HRESULT WaveObject::GetTotalTime(LONG* seconds) const {
    if (!seconds) return E_POINTER;
    *seconds = m_totalTime;
    return S_OK;
}

HRESULT WaveObject::SaveRange(const wchar_t* path, size_t offset, size_t length) const {
    if (!path) return E_POINTER;
    std::optional<std::string> file = PathText(path);
    if (!file) return S_FALSE;
    std::span<const uint8_t> samples(m_data.data() + offset, length);
    return WriteWaveFile(*file, m_riff, m_format, samples) ? S_OK : S_FALSE;
}

HRESULT WaveObject::Save(const wchar_t* path) { return SaveRange(path, 0, m_data.size()); }

HRESULT WaveObject::SaveCutWavFile(const wchar_t* path) {
    return SaveRange(path, static_cast<size_t>(m_beginOffset), static_cast<size_t>(m_playLength));
}

HRESULT WaveObject::SaveAsMp3(const unsigned short*) { return S_FALSE; }

HRESULT WaveObject::GetConverMp3Percent(int* percent) const {
    if (!percent) return E_POINTER;
    *percent = m_mp3Percent;
    return S_OK;
}

HRESULT WaveObject::GetPCMBuffer(uint8_t** buffer, int* length, int* sampleRate) {
    if (!buffer || !length || !sampleRate) return E_POINTER;
    *buffer = m_data.empty() ? nullptr : m_data.data() + m_beginOffset;
    *length = m_playLength;
    *sampleRate = static_cast<int>(std::min<uint32_t>(m_format.sampleRate, INT_MAX));
    return S_OK;
}

}  // namespace karvo::wave
