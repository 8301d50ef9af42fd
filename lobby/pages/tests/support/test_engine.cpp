/*
 * Makes a small world for the singing engine and opens it there once per process. It writes a data
 * file naming the soundfont and a WAV of a steady tone, points the engine's audio and microphone
 * variables at the null device and that WAV, then opens the engine on the folder. Later calls just
 * return the folder.
 */
#include "support/test_engine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"

namespace lobby::test {
namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 12;
// Stays below 32767, so the peaks fit in 16 bits.
constexpr double kAmplitude = 32000;

void PutLe(std::string& bytes, std::uint32_t value, int size) {
    // Lowest byte first: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
    for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xFF);
}

// A 16-bit mono 44.1 kHz WAV of a held sine.
void WriteHeldTone(const std::filesystem::path& path) {
    const std::uint32_t dataBytes = kRate * kSeconds * 2;
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36, plus 1058400
    // bytes of samples.
    PutLe(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, 1, 2);
    PutLe(wav, kRate, 4);
    PutLe(wav, kRate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, dataBytes, 4);
    for (int n = 0; n < kRate * kSeconds; ++n) {
        const auto sample = static_cast<std::int16_t>(kAmplitude * std::sin(2 * M_PI * kHeldToneHertz * n / kRate));
        // Negative samples keep their bit pattern: -2 becomes 0xFFFE, written FE FF.
        PutLe(wav, static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream(path, std::ios::binary) << wav;
}

}  // namespace

const std::filesystem::path& OpenTestEngine() {
    // The static's initialiser runs once, and the folder is not deleted, so the path stays valid
    // until the process ends.
    static TempFolder* folder = [] {
        auto* made = new TempFolder;
        std::filesystem::create_directories(made->Path() / "Data");
        std::ofstream(made->Path() / "Data/Halvern-Lite.dat")
            << "KarvonaData 1\nsoundfont=" LOBBY_TEST_SOUNDFONT "\n";
        WriteHeldTone(made->Path() / "held_tone.wav");
        ::setenv("KARVONA_AUDIO", "null", 1);
        ::setenv("KARVONA_MIC", (made->Path() / "held_tone.wav").c_str(), 1);
        const std::wstring path = karvo::Utf8ToWide(made->Path().string() + "/");
        KarvoOpenW(path.c_str());
        return made;
    }();
    return folder->Path();
}

}  // namespace lobby::test
