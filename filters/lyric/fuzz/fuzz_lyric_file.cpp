// The lyric file reader on arbitrary bytes: it must refuse or read without a fault, and
// whatever it read must write out as a file it reads back with the same parts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lyric_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLyricsData document;
    if (!ReadLyricXml(std::string_view(reinterpret_cast<const char*>(data), size), document)) return 0;
    const std::string written = LyricXmlText(document);
    if (written.size() > kLyricFileCap) return 0;   // escaping can grow a file past the cap
    CLyricsData again;
    if (!ReadLyricXml(written, again) || again.Parts.size() != document.Parts.size()) __builtin_trap();
    return 0;
}
