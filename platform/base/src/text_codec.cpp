// Strict UTF conversions by hand; the ANSI code page through iconv.
#include "karvo/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace karvo {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Puts the high bits in the lead byte and six bits in each byte after it: U+20AC becomes E2 82 AC.
// It does not check cp; ForEachCodePoint has already ruled out surrogates and values above the
// maximum.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Walks wide text as code points; a surrogate pair stored as two wchar_t (text that
// came from UTF-16) is joined, anything else illegal ends the walk. True when the walk
// reached the end of the text.
template <typename Emit>
bool ForEachCodePoint(std::wstring_view text, Emit emit) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // A zero also ends the walk with false, so the converters built on it stop at an embedded
        // zero just as they do at an illegal character.
        if (c == 0 || c > kMaxCodePoint || IsLowSurrogate(c)) return false;
        if (IsHighSurrogate(c)) {
            if (i + 1 >= text.size()) return false;
            char32_t low = static_cast<char32_t>(text[i + 1]);
            if (!IsLowSurrogate(low)) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + (c - 0xD800) * 0x400 + (low - 0xDC00);
            ++i;
        }
        emit(c);
    }
    return true;
}

// Length of the well-formed UTF-8 sequence at bytes[i], 0 when ill-formed or cut off.
size_t Utf8SequenceLength(std::string_view bytes, size_t i, char32_t& cp) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char lead = at(i);
    size_t length;
    // The second byte has a narrower range after some lead bytes. E0 and F0 raise its lower bound
    // to refuse values that fit a shorter sequence, and F4 reduces its upper bound to stay within
    // 0x10FFFF. C0 and C1 could only start such overlong forms, so they are not accepted as lead
    // bytes at all.
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead < 0x80) { cp = lead; return 1; }
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; cp = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; cp = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;   // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; cp = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead without a
    // further bounds check.
    if (i + length > bytes.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char b = at(i + k);
        unsigned char low = k == 1 ? secondLow : 0x80, high = k == 1 ? secondHigh : 0xBF;
        if (b < low || b > high) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return length;
}

}  // namespace

// True for an empty text, false for one with a zero inside. When it is true, WideToUtf8 and
// WideToUtf16Le convert the text to its end.
bool IsWholeUnicodeText(std::wstring_view text) {
    return ForEachCodePoint(text, [](char32_t) {});
}

// The outcome of the walk is dropped, so a text with an illegal character gives the part before it
// with no sign of failure. A caller that needs the whole text must check it first or compare
// lengths afterwards.
std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

std::wstring Utf8ToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        size_t length = Utf8SequenceLength(bytes, i, cp);
        // A decoded zero stops the loop as an ill-formed sequence does, which matches how the
        // opposite direction treats it.
        if (length == 0 || cp == 0) break;
        out.push_back(static_cast<wchar_t>(cp));
        i += length;
    }
    return out;
}

std::string WideToUtf16Le(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto unit = [&](char32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    ForEachCodePoint(text, [&](char32_t cp) {
        if (cp >= 0x10000) {
            // Reverses the joining of a pair: 0x1F600 leaves 0xF600, whose upper bits give D83D
            // and whose lower ten bits give DE00.
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    });
    return out;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    auto unitAt = [&](size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    // A single byte left at the end is ignored here; a caller notices it only by comparing sizes.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        if (c == 0 || IsLowSurrogate(c)) break;
        if (IsHighSurrogate(c)) {
            // The second half needs the bytes at i + 2 and i + 3, so a pair cut off by the end of
            // the input stops the loop.
            if (i + 3 >= bytes.size()) break;
            char32_t low = unitAt(i + 2);
            if (!IsLowSurrogate(low)) break;
            c = 0x10000 + (c - 0xD800) * 0x400 + (low - 0xDC00);
            i += 2;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

namespace {

// iconv descriptors are not thread-safe; one per thread and direction is cheap.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvHandle() {
        // iconv_open reports failure as -1, not as null, so that value is the one that must not be
        // closed.
        if (m_handle != reinterpret_cast<iconv_t>(-1)) iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool Valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() {
        // A call without buffers puts the descriptor back into its initial state, so a conversion
        // that stopped halfway cannot affect the next one on this thread.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        return m_handle;
    }

private:
    iconv_t m_handle;
};

}  // namespace

namespace {

// The text in the ANSI code page: with replace, a character the code page lacks becomes
// '?'; without, the conversion fails there. False only when it failed.
bool ConvertToAnsi(std::wstring_view text, bool replace, std::string& out) {
    thread_local IconvHandle toAnsi(kAnsiCodePage, "UTF-32LE");
    out.clear();
    if (!toAnsi.Valid()) {
        if (replace) out.assign(text.size(), '?');
        return replace;
    }
    std::string in;
    in.reserve(text.size() * 4);
    for (wchar_t w : text) {
        const char32_t c = static_cast<char32_t>(w);
        // Writes the low byte first to match the UTF-32LE named above, whatever the byte order of
        // the machine.
        for (int shift = 0; shift < 32; shift += 8) in.push_back(static_cast<char>((c >> shift) & 0xFF));
    }
    // The whole text goes in one call (GBK needs at most two bytes a character); a
    // character the code page lacks becomes '?' on its own and the call goes on after it.
    out.assign(text.size() * 2, '\0');
    size_t used = 0;
    char* inPtr = in.data();
    size_t inLeft = in.size();
    iconv_t handle = toAnsi.Get();
    while (inLeft > 0) {
        // The write position is kept as an offset and turned into a pointer on each round, because
        // a resize can move the buffer. After E2BIG, iconv has already advanced inPtr past what it
        // converted, so the next round simply goes on.
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t rc = iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft);
        used = static_cast<size_t>(outPtr - out.data());
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 8);
            continue;
        }
        if (errno != EILSEQ || !replace) {
            out.clear();
            return false;
        }
        if (used == out.size()) out.resize(used + 8);
        out[used++] = '?';
        // Steps over the one refused character, which is four bytes in UTF-32LE. If the code page
        // lacks the middle one of three characters, the result is the first, '?' and the third.
        inPtr += 4;
        inLeft -= 4;
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return true;
}

}  // namespace

std::string WideToAnsi(std::wstring_view text) {
    std::string out;
    ConvertToAnsi(text.substr(0, text.find(L'\0')), true, out);
    return out;
}

bool WideToAnsiExact(std::wstring_view text, std::string& out) {
    // A zero is refused instead of ending the text early, since the caller asked for all of it.
    if (text.find(L'\0') != std::wstring_view::npos) {
        out.clear();
        return false;
    }
    return ConvertToAnsi(text, false, out);
}

bool AnsiToWide(std::string_view bytes, std::wstring& out) {
    thread_local IconvHandle fromAnsi("UTF-32LE", kAnsiCodePage);
    out.clear();
    if (!fromAnsi.Valid()) return false;
    std::string input(bytes);
    // Room for one four-byte character per input byte and one more. The conversion is a single
    // call, so running out of room would be reported as failure, not retried.
    std::string converted(input.size() * 4 + 4, '\0');
    char* inPtr = input.data();
    size_t inLeft = input.size();
    char* outPtr = converted.data();
    size_t outLeft = converted.size();
    // An illegal or cut-off sequence fails the whole conversion and leaves out empty.
    if (iconv(fromAnsi.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    size_t produced = converted.size() - outLeft;
    out.reserve(produced / 4);
    for (size_t i = 0; i + 3 < produced; i += 4) {
        // The top byte is widened to char32_t before its shift, because shifting it by 24 as an
        // int could reach the sign bit.
        char32_t c = static_cast<unsigned char>(converted[i]) |
                     (static_cast<unsigned char>(converted[i + 1]) << 8) |
                     (static_cast<unsigned char>(converted[i + 2]) << 16) |
                     (static_cast<char32_t>(static_cast<unsigned char>(converted[i + 3])) << 24);
        if (c == 0) break;
        out.push_back(static_cast<wchar_t>(c));
    }
    return true;
}

}  // namespace karvo
