/*
 * Synthesises a sung scale, stores it as a WAV file and opens the engine with that file as its
 * microphone; it also reads the first channel of a WAV back for the tests. The notes become
 * samples, the samples a file in one temporary folder shared by the whole process, and the engine
 * is opened on that folder once the environment and the data file are in place. The opening runs
 * once, and later calls get its remembered result.
 */
#include "support/engine_voice.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"

namespace singing::test {

namespace {

struct Note {
    int midi;   // 0: a breath
    double seconds;
};

// A voice with a little vibrato singing the notes one after the other.
std::vector<std::int16_t> Sing(const std::vector<Note>& notes) {
    std::vector<std::int16_t> samples;
    // The phase is carried from sample to sample and across notes, so neither the vibrato nor a
    // change of pitch makes the wave jump, which would be heard as a click.
    double phase = 0;
    for (const Note& note : notes) {
        const auto count = static_cast<std::size_t>(note.seconds * kVoiceRate);
        for (std::size_t n = 0; n < count; ++n) {
            if (note.midi == 0) {
                samples.push_back(0);
                continue;
            }
            const double t = static_cast<double>(n) / kVoiceRate;
            // The vibrato swings 0.2 of a semitone either way, five times a second.
            const double midi = note.midi + 0.2 * std::sin(2 * M_PI * 5 * t);
            // MIDI 69 is 440 Hz and 12 steps are an octave, so 57 gives 220 Hz.
            phase += 2 * M_PI * 440 * std::pow(2.0, (midi - 69) / 12) / kVoiceRate;
            // The two weights add up to 1, so a sample stays within 6000 either way and fits 16
            // bits.
            samples.push_back(static_cast<std::int16_t>(6000 * (0.7 * std::sin(phase) + 0.3 * std::sin(2 * phase))));
        }
    }
    return samples;
}

// Lowest byte first, as WAV wants it, whatever the host's byte order: 44100 becomes 44 AC 00 00.
void Put32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void Put16(std::string& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

void WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus two
    // bytes a sample.
    Put32(bytes, static_cast<std::uint32_t>(36 + samples.size() * 2));
    bytes += "WAVEfmt ";
    Put32(bytes, 16);
    Put16(bytes, 1);
    Put16(bytes, 1);
    Put32(bytes, kVoiceRate);
    Put32(bytes, kVoiceRate * 2);
    Put16(bytes, 2);
    Put16(bytes, 16);
    bytes += "data";
    Put32(bytes, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t sample : samples) Put16(bytes, static_cast<std::uint16_t>(sample));
    std::ofstream(path, std::ios::binary) << bytes;
}

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

}  // namespace

const std::filesystem::path& EngineFolder() { return Folder().Path(); }

bool OpenEngineWithSinger() {
    static const bool opened = [] {
        const std::filesystem::path voice = Folder().Path() / "voice.wav";
        // The scale again and again: every test that turns the microphone on hears whole ones.
        std::vector<Note> notes;
        // A round is 1.5 seconds of breath and eight notes of half a second, 5.5 seconds; twenty
        // rounds make 110.
        for (int round = 0; round < kVoiceScales; ++round) {
            notes.push_back({0, kVoiceBreathSeconds});
            for (int midi : {55, 57, 59, 60, 62, 64, 65, 67}) notes.push_back({midi, 0.5});
        }
        WriteWav(voice, Sing(notes));
        ::setenv("KARVONA_MIC", voice.c_str(), 1);
        ::setenv("KARVONA_AUDIO", "null", 1);
        ::setenv("KARVONA_TIME_SCALE", "10", 1);
        std::filesystem::create_directories(Folder().Path() / "Data");
        // copy_file throws if the target already exists, which holds here because this block runs
        // once on a fresh folder.
        std::filesystem::copy_file(KARVONA_DATA_FILE, Folder().Path() / "Data/Halvern-Lite.dat");
        return KarvoOpenW(karvo::Utf8ToWide(Folder().Path().string() + "/").c_str()) >= 0;
    }();
    return opened;
}

// Expects the samples right after a 44-byte header, the layout WriteWav produces.
std::vector<short> WavSamples(const std::string& path) {
    const std::string bytes = FileText(path);
    std::vector<short> samples;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return samples;
    std::uint16_t channels = 0;
    std::memcpy(&channels, bytes.data() + 22, 2);
    // With no channels the step below would be 0 and the loop would never end.
    if (channels == 0) return samples;
    // A step covers one sample of every channel, 4 bytes for stereo, and an odd byte at the end is
    // left out.
    for (std::size_t at = 44; at + 2 <= bytes.size(); at += 2u * channels) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + at, 2);
        samples.push_back(sample);
    }
    return samples;
}

}  // namespace singing::test
