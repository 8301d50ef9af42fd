// The encoder library's stream interface, five calls over LAME: begin a stream for a
// configuration, encode a chunk, end the stream (its last frames), close it, and the
// library's version. Results are 0 for success, as the encoder expects of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lame_library.h"

namespace recording {

inline constexpr uint32_t kMp3ConfigPlain = 0;
inline constexpr uint8_t kMp3ModeStereo = 0;
inline constexpr uint8_t kMp3ModeMono = 3;

// The stream configuration; the frame header flags are 0 or 1.
struct Mp3StreamConfig {
    uint32_t kind = kMp3ConfigPlain;
    uint32_t sampleRate = 0;
    uint8_t mode = kMp3ModeStereo;
    uint16_t bitRateKbps = 0;
    int32_t privateBit = 0;
    int32_t crcProtection = 0;
    int32_t copyright = 0;
    int32_t original = 0;
};

struct Mp3VersionRecord {
    std::string engine;   // the library's own version text
};

struct Mp3Stream;   // a begun stream

inline constexpr int kMp3StreamOk = 0;
inline constexpr int kMp3StreamRefused = 1;    // the configuration is not one the library takes
inline constexpr int kMp3StreamFailed = 2;     // the library failed while encoding

// `samplesPerChunk` counts 16-bit samples of all channels (interleaved); `outputBytes`
// is the room one chunk's output or the end's output may need.
int Mp3BeginStream(const LameLibrary& library, const Mp3StreamConfig& config, uint32_t& samplesPerChunk,
                   uint32_t& outputBytes, Mp3Stream*& stream);
// `samples` (interleaved, at most samplesPerChunk) in, `written` bytes out.
int Mp3EncodeChunk(Mp3Stream* stream, uint32_t samples, const int16_t* pcm, uint8_t* output, uint32_t& written);
// The frames still held, padded to whole frames.
int Mp3EndStream(Mp3Stream* stream, uint8_t* output, uint32_t& written);
// The stream's information frame, which takes the place of the first frame of its output
// once the stream has ended: it tells decoders how many samples the stream really holds.
// Its size, or 0 when there is none.
size_t Mp3InfoFrame(Mp3Stream* stream, uint8_t* output, size_t size);
int Mp3CloseStream(Mp3Stream* stream);
void Mp3Version(const LameLibrary& library, Mp3VersionRecord& version);

}  // namespace recording
