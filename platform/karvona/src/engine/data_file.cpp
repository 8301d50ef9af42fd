// Reading the data file and choosing the soundfont.
#include "engine/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "io/path_text.h"

namespace karvona {
namespace {

// Turns the path given at opening into a result code, settings and one soundfont path.
// OpenDataPath settles which file is meant, reads it under a size cap, hands the text to
// ParseDataFile and then takes the first readable soundfont from the file's list or from the
// defaults. Parsing is all or nothing: one malformed line rejects the file, while settings it does
// not name keep their defaults.
constexpr const char* kDataFileName = "Data/Halvern-Lite.dat";
constexpr size_t kDataFileMaxBytes = 64 * 1024;

// Returns a view into the caller's text, which must outlive it. Dropping a trailing '\r' lets
// files with CRLF line ends parse.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole value must be a number in range: with 16 to 256, "128" passes, while "128x", "300" and
// an empty value fail and leave `out` untouched.
bool ParseInt(std::string_view value, int low, int high, int& out) {
    int parsed = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error != std::errc() || end != value.data() + value.size() || parsed < low || parsed > high) return false;
    out = parsed;
    return true;
}

bool Readable(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), R_OK) == 0;
}

std::string FirstReadable(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (Readable(path)) return path;
    return {};
}

// The file's text when it is a regular file within the cap; nullopt otherwise. The size
// is checked on the opened file before anything is read, and the read stops past the cap
// should the file grow meanwhile; a pipe put in its place never blocks the open.
std::optional<std::string> ReadCappedText(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= kDataFileMaxBytes) {
        // One byte more than the cap, so a file that grew after fstat shows itself: `got` reaches
        // 65,537 and the text is refused instead of being cut short.
        std::string bytes(kDataFileMaxBytes + 1, '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got <= kDataFileMaxBytes) text = bytes.substr(0, got);
    }
    close(fd);
    return text;
}

}  // namespace

const std::vector<std::string>& DefaultSoundFonts() {
    static const std::vector<std::string> fonts = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",
    };
    return fonts;
}

std::optional<EngineConfig> ParseDataFile(const std::string& text, const std::string& folder) {
    std::istringstream lines(text);
    std::string raw;
    if (!std::getline(lines, raw) || Trim(raw) != "KarvonaData 1") return std::nullopt;
    EngineConfig config;
    while (std::getline(lines, raw)) {
        std::string_view line = Trim(raw);
        // A '#' counts only at the start of a line; after a number, as in "polyphony=64 # few", it
        // makes the value fail.
        if (line.empty() || line.front() == '#') continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        // Splits at the first '=', so a soundfont path may itself contain one.
        std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
        bool ok = true;
        if (key == "soundfont") {
            if (value.empty()) return std::nullopt;
            std::filesystem::path path(value);
            config.soundFonts.push_back(path.is_absolute() ? path.string() : (std::filesystem::path(folder) / path).string());
        } else if (key == "polyphony") ok = ParseInt(value, 16, 256, config.polyphony);
        else if (key == "block-frames") ok = ParseInt(value, 64, 2048, config.blockFrames);
        else if (key == "output-latency-ms") ok = ParseInt(value, 10, 200, config.outputLatencyMs);
        else if (key == "capture-fragment-ms") ok = ParseInt(value, 5, 50, config.captureFragmentMs);
        else if (key == "aec") {
            ok = value == "on" || value == "off";
            config.echoCancellation = value == "on";
        } else if (key == "mix.include-melody") {
            ok = value == "0" || value == "1";
            config.mixIncludesMelody = value == "1";
        }   // keys of later versions are skipped
        if (!ok) return std::nullopt;
    }
    return config;
}

OpenedData OpenDataPath(const std::string& utf8Path) {
    std::string path = WithForwardSlashes(utf8Path);
    OpenedData opened;
    std::error_code error;
    // A trailing slash means a folder even when nothing exists there: "/opt/k/" leads to
    // "/opt/k/Data/Halvern-Lite.dat".
    bool folderForm = !path.empty() && (path.back() == '/' || std::filesystem::is_directory(path, error));
    std::string file = folderForm ? (std::filesystem::path(path) / kDataFileName).string() : path;

    if (path.empty() || !std::filesystem::is_regular_file(file, error)) {
        if (!folderForm) {
            opened.result = kDataFileMissing;
            return opened;
        }
        opened.soundFont = FirstReadable(DefaultSoundFonts());   // none: the lobby's device-only engine
        return opened;
    }
    std::optional<std::string> text = ReadCappedText(file);
    // A file that cannot be opened or exceeds the cap counts as malformed, not missing. Relative
    // soundfont paths start from the data file's own folder, not from the program folder above it.
    auto config = text ? ParseDataFile(*text, std::filesystem::path(file).parent_path().string()) : std::nullopt;
    if (!config) {
        opened.result = kDataFileMalformed;
        return opened;
    }
    opened.config = *config;
    // The defaults stand in only for an empty list; when soundfonts are listed but none is
    // readable, this stays empty.
    opened.soundFont = FirstReadable(config->soundFonts.empty() ? DefaultSoundFonts() : config->soundFonts);
    // Having no soundfont is an error only when the data file was named directly; the folder form
    // still reports kOpened and gives a device-only engine.
    if (opened.soundFont.empty() && !folderForm) opened.result = kNoSoundFont;
    return opened;
}

}  // namespace karvona
