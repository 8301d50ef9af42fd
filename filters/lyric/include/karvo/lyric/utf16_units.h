// Lyric positions count UTF-16 units, as the lyric formats were defined; wide text here
// is UTF-32, so a character outside the BMP counts as two units.
#pragma once

#include <cstddef>
#include <string_view>

// The number of UTF-16 units the text takes.
int Utf16Length(std::wstring_view text);

// The index of the character in which UTF-16 unit `unit` falls (the text's length for a
// unit at or past its end; 0 for a negative one).
size_t WideIndexOfUtf16(std::wstring_view text, int unit);
