/*
 * Loads a wave file into its header records and sample bytes, and writes such records and samples
 * back as a file. ReadWaveFile passes the opened descriptor to a FileSource, and ReadWave walks
 * the chunks through the ByteSource interface, so a MemorySource takes the same path. ReadWave
 * doesn't report errors: it returns what it had gathered when it stopped, with pcm set once the
 * format record is accepted. WriteWaveFile works on its own from the records and a span of
 * samples, which may be a cut of the loaded data.
 */
#include "wave_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "karvo/outside_file.h"

namespace karvo::wave {

namespace {

// Sample bytes are read in pieces of this size, so the buffer grows only by what the
// file really holds, whatever its chunk headers announce.
constexpr size_t kReadPiece = 1 << 20;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by 24
// would reach the sign bit. The bytes 44 AC 00 00 give 0x0000AC44, which is 44100.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Owns the descriptor from construction on and closes it when destroyed.
class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : m_fd(fd) {}
    ~FileSource() override { close(m_fd); }

    // One read call may deliver less than asked, so the loop goes on until size is reached. An
    // error and the end of the file both end it, and the caller sees just a short count.
    size_t Read(uint8_t* into, size_t size) override {
        size_t got = 0;
        while (got < size) {
            ssize_t n = read(m_fd, into + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        m_position += got;
        return got;
    }
    // Seeks to an absolute target computed from m_position, so the two stay in step. A seek past
    // the end of a regular file succeeds; the next Read then returns 0.
    bool Skip(uint64_t size) override {
        uint64_t target = m_position + size;
        if (target > static_cast<uint64_t>(INT64_MAX)) return false;
        if (lseek(m_fd, static_cast<off_t>(target), SEEK_SET) < 0) return false;
        m_position = target;
        return true;
    }
    uint64_t Position() const override { return m_position; }

private:
    int m_fd;
    uint64_t m_position = 0;
};

// Appends a data chunk as far as the source and the cap allow; false when the source
// ran dry or the cap cut the chunk.
bool AppendChunk(ByteSource& source, uint64_t size, size_t dataCap, std::vector<uint8_t>& data) {
    // The subtraction relies on data never being longer than dataCap, which ReadWave's loop
    // condition ensures. With a cap of 100, 80 bytes held and a chunk of 50, kept is 20 and the
    // result is false.
    uint64_t kept = std::min<uint64_t>(size, dataCap - data.size());
    for (uint64_t left = kept; left > 0;) {
        size_t piece = static_cast<size_t>(std::min<uint64_t>(left, kReadPiece));
        size_t before = data.size();
        data.resize(before + piece);
        size_t got = source.Read(data.data() + before, piece);
        // Drops the part of the piece that was not filled, so data ends at the last byte really
        // read.
        data.resize(before + got);
        if (got < piece) return false;
        left -= got;
    }
    return kept == size;
}

}  // namespace

size_t MemorySource::Read(uint8_t* into, size_t size) {
    // Without this test a position past the end would make the subtraction below wrap to a huge
    // count.
    if (m_position >= m_bytes.size()) return 0;
    size_t got = static_cast<size_t>(std::min<uint64_t>(size, m_bytes.size() - m_position));
    std::memcpy(into, m_bytes.data() + m_position, got);
    m_position += got;
    return got;
}

bool MemorySource::Skip(uint64_t size) {
    if (size > UINT64_MAX - m_position) return false;
    m_position += size;
    return true;
}

LoadedWave ReadWave(ByteSource& source, size_t dataCap) {
    LoadedWave wave;
    uint8_t header[12];
    if (source.Read(header, sizeof header) < sizeof header) return wave;
    std::memcpy(wave.riff.chunkId, header, 4);
    wave.riff.riffSize = Le32(header + 4);
    std::memcpy(wave.riff.formType, header + 8, 4);
    if (std::memcmp(wave.riff.formType, "WAVE", 4) != 0) return wave;

    uint8_t format[24];
    if (source.Read(format, sizeof format) < sizeof format) return wave;
    WaveFormatRecord& f = wave.format;
    std::memcpy(f.chunkId, format, 4);
    f.chunkSize = Le32(format + 4);
    f.formatTag = Le16(format + 8);
    f.channels = Le16(format + 10);
    f.sampleRate = Le32(format + 12);
    f.byteRate = Le32(format + 16);
    f.blockAlign = Le16(format + 20);
    f.bitsPerSample = Le16(format + 22);
    // The two bytes beyond the 16 in the record are read and dropped, so that the source stands at
    // the next chunk header.
    if (f.chunkSize == 18) {
        uint8_t extra[2];
        source.Read(extra, sizeof extra);
    }
    // Three characters are compared, so the fourth byte of the id may be anything. On this return
    // the records stay filled while pcm is false and data is empty.
    if (std::memcmp(f.chunkId, "fmt", 3) != 0 || f.formatTag != 1) return wave;
    wave.pcm = true;

    uint8_t chunk[8];
    if (source.Read(chunk, sizeof chunk) < sizeof chunk) return wave;
    // The RIFF size counts from the end of its own field: the form ends 8 bytes further.
    const uint64_t formEnd = uint64_t{wave.riff.riffSize} + 8;
    // The position already includes the chunk header just read. With 100 sample bytes behind a
    // 44-byte header, riffSize is 136 and formEnd 144: the loop enters at 44 and the data chunk
    // ends at 144.
    while (source.Position() < formEnd && wave.data.size() < wave.riff.riffSize && wave.data.size() < dataCap) {
        uint32_t size = Le32(chunk + 4);
        bool more = std::memcmp(chunk, "data", 4) == 0 ? AppendChunk(source, size, dataCap, wave.data)
                                                      : source.Skip(size);
        if (!more || source.Read(chunk, sizeof chunk) < sizeof chunk) break;
    }
    return wave;
}

std::optional<LoadedWave> ReadWaveFile(const std::string& path, size_t dataCap) {
    // The wave's own caps bound what is read, so the file may have any size.
    karvo::OutsideFile file = karvo::OutsideFile::Open(path, karvo::kAnyFileSize);
    if (!file.IsOpen()) return std::nullopt;
    // Release hands over the descriptor, and the source closes it on return.
    FileSource source(file.Release());
    return ReadWave(source, dataCap);
}

bool WriteWaveFile(const std::string& path, const RiffHeader& riff, const WaveFormatRecord& format,
                   std::span<const uint8_t> samples) {
    // The size field at offset 4 holds 36 + n, the 44 header bytes less the first 8, and must fit
    // 32 bits. For 100 sample bytes it is 136, and the field at offset 40 is 100.
    if (samples.size() > UINT32_MAX - 36) return false;
    uint32_t n = static_cast<uint32_t>(samples.size());
    uint8_t header[44];
    std::memcpy(header, riff.chunkId, 4);
    PutLe32(header + 4, 36 + n);
    std::memcpy(header + 8, riff.formType, 4);
    std::memcpy(header + 12, format.chunkId, 4);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, format.formatTag);
    PutLe16(header + 22, format.channels);
    PutLe32(header + 24, format.sampleRate);
    PutLe32(header + 28, format.byteRate);
    PutLe16(header + 32, format.blockAlign);
    PutLe16(header + 34, format.bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, n);

    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    auto writeAll = [fd](const uint8_t* bytes, size_t size) {
        while (size > 0) {
            ssize_t n = write(fd, bytes, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    };
    bool ok = writeAll(header, sizeof header) && writeAll(samples.data(), samples.size());
    // close comes first in the condition so that it runs even after a failed write; its own error
    // also counts as a failure.
    return close(fd) == 0 && ok;
}

}  // namespace karvo::wave
