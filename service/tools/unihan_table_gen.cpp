// Build-time tool: reads Unicode's Unihan data (the Mandarin readings and the total
// stroke counts, bzip2-compressed as Debian's unicode-data ships them) and UnicodeData.txt
// (for the letter under a tone mark), and writes the C++ table the catalogue looks up:
// for every character with a Mandarin reading, the first letter of its first reading
// and its total strokes.
//
//   unihan_table_gen READINGS.bz2 IRGSOURCES.bz2 UNICODEDATA.txt OUT.cpp
#include <bzlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The whole decompressed text of a .bz2 file; empty on failure.
std::string ReadBzip2(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return {};
    int error = BZ_OK;
    BZFILE* reader = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    std::string text;
    char buffer[1 << 16];
    while (error == BZ_OK) {
        const int got = BZ2_bzRead(&error, reader, buffer, sizeof buffer);
        if ((error == BZ_OK || error == BZ_STREAM_END) && got > 0) text.append(buffer, static_cast<size_t>(got));
    }
    const bool ok = error == BZ_STREAM_END;
    BZ2_bzReadClose(&error, reader);
    std::fclose(file);
    return ok ? text : std::string();
}

// Calls field(codepoint, value) for every "U+XXXX<TAB>name<TAB>value" line of the field.
template <typename Visit>
void ForEachField(const std::string& text, const std::string& name, Visit visit) {
    std::istringstream lines(text);
    std::string line;
    const std::string tag = "\t" + name + "\t";
    while (std::getline(lines, line)) {
        if (line.rfind("U+", 0) != 0) continue;
        const size_t at = line.find(tag);
        if (at == std::string::npos) continue;
        const unsigned long codepoint = std::strtoul(line.c_str() + 2, nullptr, 16);
        visit(static_cast<char32_t>(codepoint), line.substr(at + tag.size()));
    }
}

// The first code point of a UTF-8 text (0 when there is none).
char32_t FirstCodePoint(const std::string& text) {
    if (text.empty()) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    if (b[0] < 0x80) return b[0];
    int length = b[0] >= 0xF0 ? 4 : b[0] >= 0xE0 ? 3 : 2;
    if (text.size() < static_cast<size_t>(length)) return 0;
    char32_t value = b[0] & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) value = (value << 6) | (b[i] & 0x3F);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s READINGS.bz2 IRGSOURCES.bz2 UNICODEDATA.txt OUT.cpp\n", argv[0]);
        return 2;
    }
    const std::string readings = ReadBzip2(argv[1]);
    const std::string sources = ReadBzip2(argv[2]);
    std::ifstream unicodeData(argv[3]);
    if (readings.empty() || sources.empty() || !unicodeData) {
        std::fprintf(stderr, "unihan_table_gen: cannot read the Unicode data files\n");
        return 1;
    }

    // Canonical decompositions: a toned vowel of a reading becomes its base letter.
    std::map<char32_t, char32_t> baseOf;
    for (std::string line; std::getline(unicodeData, line);) {
        std::istringstream fields(line);
        std::string codepoint, name, category, combining, bidi, decomposition;
        std::getline(fields, codepoint, ';');
        std::getline(fields, name, ';');
        std::getline(fields, category, ';');
        std::getline(fields, combining, ';');
        std::getline(fields, bidi, ';');
        std::getline(fields, decomposition, ';');
        if (decomposition.empty() || decomposition[0] == '<') continue;
        baseOf[static_cast<char32_t>(std::strtoul(codepoint.c_str(), nullptr, 16))] =
            static_cast<char32_t>(std::strtoul(decomposition.c_str(), nullptr, 16));
    }

    std::map<char32_t, char> initials;
    ForEachField(readings, "kMandarin", [&](char32_t codepoint, const std::string& value) {
        char32_t first = FirstCodePoint(value);
        for (auto found = baseOf.find(first); found != baseOf.end(); found = baseOf.find(first)) first = found->second;
        if (first >= 'a' && first <= 'z') initials[codepoint] = static_cast<char>(first - 'a' + 'A');
    });
    std::map<char32_t, int> strokes;
    ForEachField(sources, "kTotalStrokes", [&](char32_t codepoint, const std::string& value) {
        strokes[codepoint] = std::atoi(value.c_str());   // the first count, the one for China
    });

    std::ofstream out(argv[4]);
    out << "// Generated from Unicode's Unihan data by unihan_table_gen; do not edit.\n"
           "#include \"catalogue/unihan_table.h\"\n\n"
           "namespace karvo::service {\n\n"
           "const UnihanEntry kUnihanTable[] = {\n";
    size_t count = 0;
    for (const auto& [codepoint, initial] : initials) {
        auto stroke = strokes.find(codepoint);
        const int total = stroke == strokes.end() ? 0 : stroke->second;
        out << "    {0x" << std::hex << static_cast<unsigned long>(codepoint) << std::dec << ", '" << initial << "', "
            << total << "},\n";
        ++count;
    }
    out << "};\n\nconst size_t kUnihanTableSize = " << count << ";\n\n}  // namespace karvo::service\n";
    if (!out) {
        std::fprintf(stderr, "unihan_table_gen: cannot write %s\n", argv[4]);
        return 1;
    }
    return count > 0 ? 0 : 1;
}
