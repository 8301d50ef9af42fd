// Fuzzes the file source with arbitrary bytes as a media file: opened as the graph opens
// a source, then each stream decoded, seeked and decoded again. The first byte chooses
// what the rest is: the file itself, or changes (offset, xor) to a small valid WMV or
// WAV made at start-up, so that the fuzzer reaches deep into the demuxers quickly.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ffmpeg/media_input.h"
#include "karvo/media/testing/fixture_writer.h"
#include "karvo/text_codec.h"
#include "source/file_source.h"

namespace {

using namespace karvo::media;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture writer works on a path, so the seed passes through a temporary folder of its own,
// removed once the bytes are read. Without a folder the seed is empty, and Mutated then returns it
// unchanged.
std::string SmallWmv() {
    char folder[] = "/tmp/karvo-fuzz-XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::string path = std::string(folder) + "/seed.wmv";
    testing::FixtureOptions options;
    options.source.width = 32;
    options.source.height = 32;
    options.source.frameCount = 4;
    options.source.audio = true;
    options.source.sampleRate = 8000;
    options.source.channels = 1;
    testing::WriteBarcodeWmv(path, options);
    std::string bytes = ReadFile(path);
    std::filesystem::remove_all(folder);
    return bytes;
}

std::string SmallWav() {
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    std::string wav("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data", 40);
    const uint32_t samples = 800;
    std::string data(samples * 2, '\0');
    // Only the high byte of each sample is set, giving a ramp that wraps every 256 samples.
    for (uint32_t i = 0; i < samples; ++i) data[2 * i + 1] = static_cast<char>(i);
    const uint32_t dataBytes = static_cast<uint32_t>(data.size());
    // The 36 header bytes that follow this size field, plus the data: 36 + 1600 = 1636.
    const uint32_t riffBytes = 36 + dataBytes;
    wav.replace(4, 4, reinterpret_cast<const char*>(&riffBytes), 4);
    wav.append(reinterpret_cast<const char*>(&dataBytes), 4);
    return wav + data;
}

// Each four bytes of input make one change: three for the offset, high byte first, and one to xor.
// 00 01 02 FF inverts byte 258 of a seed longer than that; larger offsets wrap round. The early
// return for an empty seed also keeps the modulo from dividing by zero.
std::string Mutated(const std::string& seed, const uint8_t* data, size_t size) {
    std::string bytes = seed;
    if (bytes.empty()) return bytes;
    for (size_t i = 0; i + 3 < size; i += 4) {
        const size_t offset = ((size_t{data[i]} << 16) | (size_t{data[i + 1]} << 8) | data[i + 2]) % bytes.size();
        bytes[offset] = static_cast<char>(bytes[offset] ^ data[i + 3]);
    }
    // Three bytes left over make the last one a length in 255ths: 128 cuts the 1644 bytes of the
    // WAV to 825, 255 keeps them all and 0 leaves none.
    if (size % 4 == 3) bytes.resize(bytes.size() * data[size - 1] / 255);   // and cut short
    return bytes;
}

void DecodeSome(MediaInput& input, StreamKind kind) {
    if (FAILED(input.Select(kind))) return;
    std::vector<uint8_t> buffer(64 * 48 * 4);
    // Rows of 64 * 3 = 192 bytes take 9216 of the buffer's 12288. The view is dereferenced below
    // without a check, so changed sizes must still fit.
    const RgbLayout layout{64, 48, 3, 192, true, 192 * 48};
    const std::optional<FrameView> frame = FrameView::Of(buffer.data(), buffer.size(), layout);
    for (int round = 0; round < 2; ++round) {
        // The limit bounds the time spent on one input. An end or a failure stops the round early,
        // yet the seek is still tried.
        for (int i = 0; i < 40; ++i) {
            DecodedTimes times;
            size_t written = 0;
            const HRESULT hr = kind == StreamKind::Video ? input.ReadVideo(*frame, &times)
                                                         : input.ReadAudio(buffer.data(), buffer.size(), &written, &times);
            if (hr != S_OK) break;
        }
        if (FAILED(input.Seek(round == 0 ? 400000 : 0))) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once, at the first call, and never changed: Mutated works on a copy.
    static const std::string wmv = SmallWmv();
    static const std::string wav = SmallWav();
    if (size == 0) return 0;
    // A first byte of 4 gives 4 % 3 = 1, the changed WMV. A single byte divisible by 3 makes an
    // empty file, which is tried as well.
    const std::string bytes = data[0] % 3 == 0   ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                              : data[0] % 3 == 1 ? Mutated(wmv, data + 1, size - 1)
                                                 : Mutated(wav, data + 1, size - 1);
    // A file in memory has a descriptor and a path under /proc, so both ways of opening are
    // exercised without touching the disk.
    const int fd = memfd_create("fuzz-media", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return 0;
    }
    // As the graph adds a source for a file.
    IBaseFilter* source = nullptr;
    if (SUCCEEDED(FileSource::Open(karvo::Utf8ToWide("/proc/self/fd/" + std::to_string(fd)).c_str(), &source))) {
        source->Release();
    }
    std::unique_ptr<MediaInput> input;
    if (SUCCEEDED(MediaInput::OpenDescriptor(fd, &input))) {
        std::unique_ptr<MediaInput> second;
        // Sound is decoded from the reopened input and pictures from the first, so each has just
        // one stream selected.
        if (SUCCEEDED(input->Reopen(&second))) DecodeSome(*second, StreamKind::Audio);
        DecodeSome(*input, StreamKind::Video);
    }
    return 0;
}
