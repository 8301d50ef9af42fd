// The header and the streamed samples.
#include "mix/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace karvona {
namespace {

// The RIFF size field is 32 bits and counts 36 header bytes besides the samples.
constexpr uint64_t kWavDataMaxBytes = 0xFFFFFFFFull - 36;

// Stores the low byte first whatever the host's order, and drops bits above 16: 44100 (0xAC44)
// becomes 44 AC.
void PutLe16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// One write may take just part of the data, so this goes on from where it stopped and retries
// after a signal. On failure some bytes may already be in the file.
bool WriteAll(int fd, const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = write(fd, at, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// `dataBytes` may be at most kWavDataMaxBytes, or the RIFF size wraps.
std::array<uint8_t, kWavHeaderBytes> CanonicalWavHeader(int channels, int sampleRate, uint32_t dataBytes) {
    std::array<uint8_t, kWavHeaderBytes> header{};
    uint8_t* h = header.data();
    // Bytes per frame: stereo gives 4, hence 176400 bytes a second at 44.1 kHz.
    uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
    std::memcpy(h, "RIFF", 4);
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    PutLe32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    PutLe32(h + 16, 16);
    PutLe16(h + 20, 1);   // PCM
    PutLe16(h + 22, static_cast<uint32_t>(channels));
    PutLe32(h + 24, static_cast<uint32_t>(sampleRate));
    PutLe32(h + 28, static_cast<uint32_t>(sampleRate) * blockAlign);
    PutLe16(h + 32, blockAlign);
    PutLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutLe32(h + 40, dataBytes);
    return header;
}

WavFileWriter::~WavFileWriter() {
    if (m_fd >= 0) close(m_fd);
}

bool WavFileWriter::Create(const std::string& path) {
    // A file still open from an earlier Create is closed without its final sizes.
    if (m_fd >= 0) close(m_fd);
    m_dataBytes = 0;
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) return false;
    // The samples follow this header; it is rewritten in place with the sizes later.
    auto header = CanonicalWavHeader(m_channels, m_sampleRate, 0);
    return WriteAll(m_fd, header.data(), header.size());
}

bool WavFileWriter::WriteHeader() {
    auto header = CanonicalWavHeader(m_channels, m_sampleRate, static_cast<uint32_t>(m_dataBytes));
    size_t done = 0;
    while (done < header.size()) {
        // pwrite leaves the file offset alone, so appending goes on at the end after UpdateHeader.
        ssize_t n = pwrite(m_fd, header.data() + done, header.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WavFileWriter::Append(const int16_t* samples, size_t count) {
    if (m_fd < 0) return false;
    uint64_t bytes = count * sizeof(int16_t);
    // Checked before writing, so the byte count always fits the header's 32-bit fields.
    if (m_dataBytes + bytes > kWavDataMaxBytes) return false;
    if (!WriteAll(m_fd, samples, bytes)) return false;
    // Counted only after the whole write succeeded, so the header claims no samples that failed to
    // be written.
    m_dataBytes += bytes;
    return true;
}

bool WavFileWriter::Finish(bool sync) {
    if (m_fd < 0) return false;
    // The sync follows the header, so it covers the sizes as well as the samples.
    bool ok = WriteHeader() && (!sync || fsync(m_fd) == 0);
    // Closes even when the steps before failed, and a close error counts as a failed save.
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    return ok;
}

}  // namespace karvona
