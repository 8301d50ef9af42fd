// WAV files of any shape into the MP3 encoder: it must refuse or encode, never crash or
// read past what the file holds.
#include <cstdint>
#include <cstdio>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "recording/mp3_encoder.h"

namespace {
void Quiet(const wchar_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = ProgramTempFolder().Path().string();
    static CMp3Encoder* encoder = [] {
        SetMp3MessageSink(Quiet);
        return new CMp3Encoder;
    }();
    const std::string wav = folder + "/in.wav", mp3 = folder + "/out.mp3";
    std::FILE* file = std::fopen(wav.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    encoder->EncodeWavFile(wav, mp3);
    return 0;
}
