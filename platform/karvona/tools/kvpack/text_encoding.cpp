// Encoding conversion through iconv.
#include "text_encoding.h"

#include <iconv.h>

#include <cerrno>

#include "song/song_sections.h"

namespace karvona {
namespace {

// Gives nullopt both when iconv does not know the encoding and when the bytes are not valid in it;
// callers cannot tell the two apart.
std::optional<std::string> Iconv(const std::string& bytes, const char* from) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four bytes of output per input byte leave room for the widest result: the cp1252 euro sign,
    // one byte, becomes three. The extra 4 keep the buffer non-empty for empty input.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A character cut off at the end of the input fails as well, not just an invalid byte in the
    // middle.
    if (result == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    // Keeps only what was written: one byte in gives a buffer of 8, and with 3 bytes used outLeft
    // is 5, so the size becomes 3.
    out.resize(out.size() - outLeft);
    return out;
}

std::string WithoutBom(const std::string& text) {
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

}  // namespace

// The match is exact and case-sensitive: "GBK" gives nullopt.
std::optional<TextEncoding> ParseEncodingName(const std::string& name) {
    if (name == "auto") return TextEncoding::Auto;
    if (name == "utf-8" || name == "utf8") return TextEncoding::Utf8;
    if (name == "gbk") return TextEncoding::Gbk;
    if (name == "cp1252") return TextEncoding::Cp1252;
    return std::nullopt;
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "utf-8";
        case TextEncoding::Gbk: return "gbk";
        case TextEncoding::Cp1252: return "cp1252";
        default: return "auto";
    }
}

std::optional<std::string> ToUtf8(const std::string& bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: {
            std::string text = WithoutBom(bytes);
            // The length is not used; counting the UTF-16 units serves as the validity test.
            if (!Utf16LengthOfUtf8(text)) return std::nullopt;
            return text;
        }
        case TextEncoding::Gbk: return Iconv(bytes, "GBK");
        case TextEncoding::Cp1252: return Iconv(bytes, "CP1252");
        // Auto is not an encoding to convert from, so it must be resolved with DetectEncoding
        // first.
        default: return std::nullopt;
    }
}

TextEncoding DetectEncoding(const std::vector<std::string>& texts) {
    // The order matters, as plain ASCII passes both tests and should count as UTF-8; so does an
    // empty list. A lone byte E9 is incomplete in both, which leaves cp1252.
    for (TextEncoding candidate : {TextEncoding::Utf8, TextEncoding::Gbk}) {
        bool all = true;
        for (const std::string& text : texts)
            if (!ToUtf8(text, candidate)) {
                all = false;
                break;
            }
        if (all) return candidate;
    }
    return TextEncoding::Cp1252;
}

}  // namespace karvona
