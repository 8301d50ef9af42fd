// Lyric text of .kar files comes in the legacy code page of its author: UTF-8, GBK or
// Windows-1252. Converts it to UTF-8, or guesses which one it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace karvona {

enum class TextEncoding { Auto, Utf8, Gbk, Cp1252 };

std::optional<TextEncoding> ParseEncodingName(const std::string& name);   // "auto", "utf-8", "gbk", "cp1252"
const char* EncodingName(TextEncoding encoding);

// UTF-8 of the bytes in `encoding`; nullopt when they are not valid in it.
std::optional<std::string> ToUtf8(const std::string& bytes, TextEncoding encoding);

// UTF-8 when every text is valid UTF-8 (a byte order mark aside), else GBK when every
// text is valid GBK, else Windows-1252, which takes any byte.
TextEncoding DetectEncoding(const std::vector<std::string>& texts);

}  // namespace karvona
