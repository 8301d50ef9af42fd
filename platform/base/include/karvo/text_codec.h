// Every conversion between the process's wide text (UTF-32 wchar_t) and the byte
// encodings that leave it: UTF-8, UTF-16LE and the ANSI code page (GBK).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo {

// The code page that stands for the Windows ANSI code page.
inline constexpr const char* kAnsiCodePage = "GBK";

// UTF-8 of the text up to its first illegal place (a surrogate that is not part of a
// high/low pair, a value past U+10FFFF, or U+0000): strict, never a replacement.
std::string WideToUtf8(std::wstring_view text);

// Wide text of well-formed UTF-8 up to the first ill-formed or cut-off sequence, an
// encoded surrogate or U+0000.
std::wstring Utf8ToWide(std::string_view bytes);

// UTF-16LE bytes (no terminator) of the text up to its first illegal place.
std::string WideToUtf16Le(std::wstring_view text);

// Wide text of UTF-16LE bytes up to a lone surrogate, U+0000 or an odd last byte.
std::wstring Utf16LeToWide(std::string_view bytes);

// Whether the UTF conversions above take the whole text: it holds no U+0000, no lone
// surrogate and nothing past U+10FFFF.
bool IsWholeUnicodeText(std::wstring_view text);

// ANSI code page bytes; a character the code page cannot hold becomes '?'.
std::string WideToAnsi(std::wstring_view text);

// ANSI code page bytes of the whole text; false when a character is one the code page
// cannot hold (nothing is replaced) or the text holds U+0000.
bool WideToAnsiExact(std::wstring_view text, std::string& out);

// Wide text of ANSI code page bytes; false when the bytes are not valid in the code page.
bool AnsiToWide(std::string_view bytes, std::wstring& out);

}  // namespace karvo
