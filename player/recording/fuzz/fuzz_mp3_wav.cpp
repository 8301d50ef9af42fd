// WAV files of any shape into the MP3 encoder: it must refuse or encode, never crash or
// read past what the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "recording/mp3_encoder.h"

namespace {
void Quiet(const wchar_t*) {}

// The run's own folder, gone when the fuzzer exits.
char g_folder[] = "/tmp/karvo-fuzz-mp3-XXXXXX";
void RemoveFolder() { std::filesystem::remove_all(g_folder); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        if (mkdtemp(g_folder) == nullptr) std::abort();
        std::atexit(RemoveFolder);
        return std::string(g_folder);
    }();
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
