// Writes a short bell chime as a 16-bit PCM wave file: the device test sound, and each
// spoken prompt's stand-in when the build has no speech synthesizer.
//   kvchime OUT.wav [--rate HZ] [--channels N] [--note-ms MS] NOTE...
// NOTEs are MIDI note numbers (60 is middle C), struck one after another every MS
// milliseconds; each rings on for three times that.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "wave_file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.5;   // -6 dBFS: clear, never harsh

struct Options {
    std::string out;
    uint32_t rate = 22050;
    uint16_t channels = 1;
    int noteMs = 180;
    std::vector<int> notes;
};

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    long value = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--rate" && hasValue && ParseNumber(argv[++i], 8000, 96000, value)) {
            options.rate = static_cast<uint32_t>(value);
        } else if (argument == "--channels" && hasValue && ParseNumber(argv[++i], 1, 2, value)) {
            options.channels = static_cast<uint16_t>(value);
        } else if (argument == "--note-ms" && hasValue && ParseNumber(argv[++i], 20, 2000, value)) {
            options.noteMs = static_cast<int>(value);
        } else if (argument.rfind("--", 0) == 0) {
            return false;
        } else if (options.out.empty()) {
            options.out = argument;
        } else if (ParseNumber(argument.c_str(), 24, 108, value)) {
            options.notes.push_back(static_cast<int>(value));
        } else {
            return false;
        }
    }
    return !options.out.empty() && !options.notes.empty();
}

// A bell: the fundamental with two soft partials, a quick attack and a long decay.
std::vector<double> Render(const Options& options) {
    const double rate = options.rate;
    const size_t step = static_cast<size_t>(rate * options.noteMs / 1000.0);
    const size_t ring = 3 * step;
    std::vector<double> mix(step * (options.notes.size() - 1) + ring, 0.0);
    for (size_t n = 0; n < options.notes.size(); ++n) {
        const double hz = 440.0 * std::pow(2.0, (options.notes[n] - 69) / 12.0);
        for (size_t i = 0; i < ring; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double attack = std::min(1.0, t / 0.008);
            const double decay = std::exp(-t / (ring / rate / 4.0));
            const double tone = std::sin(2 * kPi * hz * t) + 0.35 * std::sin(4 * kPi * hz * t) +
                                0.12 * std::sin(6 * kPi * hz * t);
            mix[n * step + i] += attack * decay * tone;
        }
    }
    // The last samples fade out, so the sound never ends on a click.
    const size_t fade = std::min(mix.size(), static_cast<size_t>(rate * 0.02));
    for (size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    double loudest = 0;
    for (double sample : mix) loudest = std::max(loudest, std::fabs(sample));
    if (loudest > 0) {
        for (double& sample : mix) sample *= kPeak / loudest;
    }
    return mix;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: kvchime OUT.wav [--rate HZ] [--channels 1|2] [--note-ms MS] NOTE...\n");
        return 2;
    }
    const std::vector<double> mix = Render(options);
    std::vector<uint8_t> samples;
    samples.reserve(mix.size() * options.channels * 2);
    for (double sample : mix) {
        const auto value = static_cast<int16_t>(std::lround(sample * 32767.0));
        for (uint16_t c = 0; c < options.channels; ++c) {
            samples.push_back(static_cast<uint8_t>(value & 0xFF));
            samples.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
        }
    }
    karvo::wave::RiffHeader riff;
    std::copy_n("RIFF", 4, riff.chunkId);
    std::copy_n("WAVE", 4, riff.formType);
    karvo::wave::WaveFormatRecord format;
    std::copy_n("fmt ", 4, format.chunkId);
    format.chunkSize = 16;
    format.formatTag = 1;
    format.channels = options.channels;
    format.sampleRate = options.rate;
    format.blockAlign = static_cast<uint16_t>(options.channels * 2);
    format.byteRate = options.rate * format.blockAlign;
    format.bitsPerSample = 16;
    // Written beside and renamed, so an interrupted build never leaves half a sound.
    const std::string part = options.out + ".part";
    std::error_code error;
    if (!karvo::wave::WriteWaveFile(part, riff, format, samples)) {
        std::fprintf(stderr, "kvchime: cannot write %s\n", part.c_str());
        return 1;
    }
    std::filesystem::rename(part, options.out, error);
    if (error) {
        std::fprintf(stderr, "kvchime: cannot write %s: %s\n", options.out.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
