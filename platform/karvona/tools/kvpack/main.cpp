// kvpack: packs karaoke MIDI files into the engine's song container and inspects them.
//   kvpack [options] INPUT.kar|.mid -o OUTPUT.kvs
//   kvpack --demo NAME -o OUTPUT.kvs [--kar-out FILE.kar]
//   kvpack --dump FILE.kvs
//   kvpack --verify FILE.kvs
// Options: --encoding auto|utf-8|gbk|cp1252, --melody N, --melody2 N,
//          --part1 male|female|chorus, --part2 none|male|female|chorus, --title T, --artist A
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "demo_songs.h"
#include "inspect.h"
#include "packer.h"

namespace {

using namespace karvona;

// Reads the command line, then either reports on a container or packs a MIDI file into one. The
// loop in main fills the options and file names and stops at the first argument it cannot use.
// Dump and verify are handled first and return; otherwise the MIDI bytes come from a demo song or
// the input file, go through PackMidi, and the result is written out. The exit code is 0 on
// success, 1 when a file or the song fails, and 2 for a wrong command line.
int Usage() {
    std::cerr << "usage: kvpack [--encoding E] [--melody N] [--melody2 N] [--part1 K] [--part2 K] [--title T] [--artist A] INPUT -o OUTPUT.kvs\n"
                 "       kvpack --demo twinkle|jasmine|tigers -o OUTPUT.kvs [--kar-out FILE.kar]\n"
                 "       kvpack --dump FILE.kvs | --verify FILE.kvs\n";
    return 2;
}

// Returns false only when the file cannot be opened; an empty file gives an empty string and true.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open needs no test of its own: it leaves the stream in a failed state, which this
    // result reports.
    return static_cast<bool>(out);
}

bool ParseChannel(const std::string& text, int& channel) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number, so "5x" and an empty string are refused along with 0 and
    // 17. Channel 10 is refused because it carries drums, and FindMelody skips it too. On failure
    // the caller's channel is left as it was.
    if (end == text.c_str() || *end != '\0' || value < 1 || value > 16 || value == 10) return false;
    channel = static_cast<int>(value);
    return true;
}

// "none" is accepted only where allowNone is set, which main does for part 2; part 1 always has a
// singer.
bool ParseKind(const std::string& text, PartKind& kind, bool allowNone) {
    if (text == "male") kind = PartKind::Male;
    else if (text == "female") kind = PartKind::Female;
    else if (text == "chorus") kind = PartKind::Chorus;
    else if (allowNone && text == "none") kind = PartKind::None;
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PackOptions options;
    std::string input, output, demo, karOut, dump, verify;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the option by moving the loop's own index, so the loop does not
        // see that value again. It fails when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (arg == "-o") ok = value(output);
        else if (arg == "--demo") ok = value(demo);
        else if (arg == "--kar-out") ok = value(karOut);
        else if (arg == "--dump") ok = value(dump);
        else if (arg == "--verify") ok = value(verify);
        else if (arg == "--title") ok = value(options.title);
        else if (arg == "--artist") ok = value(options.artist);
        else if (arg == "--encoding") {
            ok = value(v);
            // This runs even when the value was missing and v is empty; ok stays false in that
            // case, so the result is not used.
            auto encoding = ParseEncodingName(v);
            ok = ok && encoding.has_value();
            if (ok) options.encoding = *encoding;
        } else if (arg == "--melody") ok = value(v) && ParseChannel(v, options.melody);
        else if (arg == "--melody2") ok = value(v) && ParseChannel(v, options.melody2);
        else if (arg == "--part1") ok = value(v) && ParseKind(v, options.part1, false);
        else if (arg == "--part2") ok = value(v) && ParseKind(v, options.part2, true);
        else if (!arg.empty() && arg[0] != '-' && input.empty()) input = arg;
        else ok = false;
        // Unknown options, a second input name, missing values and bad values all end here.
        if (!ok) return Usage();
    }

    // Both modes return from this block, so they need neither an input name nor -o.
    if (!verify.empty() || !dump.empty()) {
        std::string bytes, message;
        if (!ReadFile(verify.empty() ? dump : verify, bytes)) {
            std::cerr << "kvpack: cannot read " << (verify.empty() ? dump : verify) << "\n";
            return 1;
        }
        if (!dump.empty()) {
            std::cout << DumpSong(bytes);
            // The dump already contains the verdict, so this second check serves only the exit
            // code.
            return VerifySong(bytes, message) == 0 ? 0 : 1;
        }
        int code = VerifySong(bytes, message);
        std::cout << verify << ": " << message << "\n";
        return code == 0 ? 0 : 1;
    }

    std::string midi;
    if (!demo.empty()) {
        DemoSong song = MakeDemoSong(demo);
        if (song.name.empty()) return Usage();
        midi = song.karBytes;
        PackOptions demoOptions = song.options;
        // A demo brings its own title, parts and channels, which replace those from the command
        // line; only the encoding choice is carried over.
        demoOptions.encoding = options.encoding;
        options = demoOptions;
        // The MIDI file is written before packing, so it is there to look at even if packing
        // fails.
        if (!karOut.empty() && !WriteFile(karOut, midi)) {
            std::cerr << "kvpack: cannot write " << karOut << "\n";
            return 1;
        }
    } else if (input.empty() || !ReadFile(input, midi)) {
        if (!input.empty()) std::cerr << "kvpack: cannot read " << input << "\n";
        // No input at all is a usage error with code 2; an input that cannot be read gives 1.
        return input.empty() ? Usage() : 1;
    }
    if (output.empty()) return Usage();

    PackResult result = PackMidi(midi, options);
    // The report is printed before the result is checked, so its lines also appear when packing
    // fails.
    for (const std::string& line : result.report) std::cout << line << "\n";
    if (!result.ok) {
        std::cerr << "kvpack: " << result.error << "\n";
        return 1;
    }
    if (!WriteFile(output, result.kvs)) {
        std::cerr << "kvpack: cannot write " << output << "\n";
        return 1;
    }
    std::cout << "wrote " << output << "\n";
    return 0;
}
