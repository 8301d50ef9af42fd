// The stream calls on the LAME functions.
#include "mp3_stream.h"

#include <algorithm>
#include <cstdarg>

namespace recording {

struct Mp3Stream {
    const LameLibrary* library;
    lame_global_flags* flags;
    int channels;
    uint32_t samplesPerChunk;
};

namespace {

// The MPEG audio sample rates; others would need resampling, which this configuration
// does not ask for.
constexpr int kMpegSampleRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// The library's own messages go nowhere: failures come back as results.
void QuietReport(const char*, va_list) {}

}  // namespace

int Mp3BeginStream(const LameLibrary& library, const Mp3StreamConfig& config, uint32_t& samplesPerChunk,
                   uint32_t& outputBytes, Mp3Stream*& stream) {
    stream = nullptr;
    int rate = static_cast<int>(config.sampleRate);
    if (config.kind != kMp3ConfigPlain || std::find(std::begin(kMpegSampleRates), std::end(kMpegSampleRates), rate) == std::end(kMpegSampleRates) ||
        (config.mode != kMp3ModeStereo && config.mode != kMp3ModeMono) || config.bitRateKbps == 0)
        return kMp3StreamRefused;
    lame_global_flags* flags = library.lame_init();
    if (flags == nullptr) return kMp3StreamFailed;
    int channels = config.mode == kMp3ModeMono ? 1 : 2;
    library.lame_set_errorf(flags, QuietReport);
    library.lame_set_debugf(flags, QuietReport);
    library.lame_set_msgf(flags, QuietReport);
    library.lame_set_in_samplerate(flags, rate);
    library.lame_set_out_samplerate(flags, rate);
    library.lame_set_num_channels(flags, channels);
    library.lame_set_mode(flags, channels == 1 ? MONO : STEREO);
    library.lame_set_brate(flags, config.bitRateKbps);
    library.lame_set_error_protection(flags, config.crcProtection != 0);
    library.lame_set_extension(flags, config.privateBit != 0);
    library.lame_set_copyright(flags, config.copyright != 0);
    library.lame_set_original(flags, config.original != 0);
    // The information frame carries the encoder's delay and padding, so a decoder gives
    // back exactly the samples that went in.
    library.lame_set_bWriteVbrTag(flags, 1);
    if (library.lame_init_params(flags) < 0) {
        library.lame_close(flags);
        return kMp3StreamRefused;
    }
    uint32_t frameSamples = static_cast<uint32_t>(library.lame_get_framesize(flags));
    samplesPerChunk = frameSamples * static_cast<uint32_t>(channels);
    // The library's worst case for a buffer of n samples per channel: 1.25 n + 7200.
    outputBytes = frameSamples * 5 / 4 + 7200;
    stream = new Mp3Stream{&library, flags, channels, samplesPerChunk};
    return kMp3StreamOk;
}

int Mp3EncodeChunk(Mp3Stream* stream, uint32_t samples, const int16_t* pcm, uint8_t* output, uint32_t& written) {
    written = 0;
    if (stream == nullptr || samples > stream->samplesPerChunk) return kMp3StreamFailed;
    const LameLibrary& library = *stream->library;
    int frames = static_cast<int>(samples) / stream->channels;
    int outputRoom = frames * 5 / 4 + 7200;
    int result = stream->channels == 1
                     ? library.lame_encode_buffer(stream->flags, pcm, pcm, frames, output, outputRoom)
                     // The library reads the interleaved samples only; its prototype lacks the const.
                     : library.lame_encode_buffer_interleaved(stream->flags, const_cast<int16_t*>(pcm), frames, output, outputRoom);
    if (result < 0) return kMp3StreamFailed;
    written = static_cast<uint32_t>(result);
    return kMp3StreamOk;
}

int Mp3EndStream(Mp3Stream* stream, uint8_t* output, uint32_t& written) {
    written = 0;
    if (stream == nullptr) return kMp3StreamFailed;
    int result = stream->library->lame_encode_flush(stream->flags, output, 7200);
    if (result < 0) return kMp3StreamFailed;
    written = static_cast<uint32_t>(result);
    return kMp3StreamOk;
}

size_t Mp3InfoFrame(Mp3Stream* stream, uint8_t* output, size_t size) {
    if (stream == nullptr) return 0;
    size_t needed = stream->library->lame_get_lametag_frame(stream->flags, output, size);
    return needed <= size ? needed : 0;
}

int Mp3CloseStream(Mp3Stream* stream) {
    if (stream == nullptr) return kMp3StreamFailed;
    stream->library->lame_close(stream->flags);
    delete stream;
    return kMp3StreamOk;
}

void Mp3Version(const LameLibrary& library, Mp3VersionRecord& version) {
    const char* text = library.get_lame_version();
    version.engine = text != nullptr ? text : "";
}

}  // namespace recording
