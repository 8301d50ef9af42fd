// Clips the source tests share, written once per test program by the media layer's own
// writer: barcode video (frame n shows n) with or without sound, and a plain WAV.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "karvo/media/testing/fixture_writer.h"
#include "karvo/text_codec.h"
#include "karvo/testing/temp_folder.h"

namespace media_test {

struct ClipSpec {
    int width = 320;
    int height = 240;
    REFERENCE_TIME frameDuration = 400000;   // 25 frames a second
    int64_t frames = 125;                    // 5 s
    bool audio = false;
};

// The path of a clip made to spec, written the first time it is asked for.
inline std::string Clip(const ClipSpec& spec) {
    static TempFolder folder;
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    const std::string name = std::to_string(spec.width) + "x" + std::to_string(spec.height) + "-" +
                             std::to_string(spec.frameDuration) + "-" + std::to_string(spec.frames) +
                             (spec.audio ? "-sound" : "") + ".wmv";
    std::lock_guard<std::mutex> guard(lock);
    auto found = made.find(name);
    if (found != made.end()) return found->second;
    karvo::media::testing::FixtureOptions options;
    options.source.width = spec.width;
    options.source.height = spec.height;
    options.source.frameDuration = spec.frameDuration;
    options.source.frameCount = spec.frames;
    options.source.audio = spec.audio;
    const std::string path = folder.File(name);
    EXPECT_EQ(karvo::media::testing::WriteBarcodeWmv(path, options), S_OK) << name;
    made[name] = path;
    return path;
}

// A 16-bit PCM WAV of a rising tone.
inline void WriteWav(const std::string& path, int sampleRate, int channels, int frames) {
    auto put32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) put16(out, static_cast<uint16_t>((i * 37) & 0x3FFF));
    }
}

inline std::wstring Wide(const std::string& path) { return karvo::Utf8ToWide(path); }

}  // namespace media_test
