// Text conversions of the network library: strict UTF-8 for XML, the ANSI code page
// for record-set values and login rows, and the decimal text of a server id.
#pragma once

#include <memory>
#include <string>

// UTF-8 of the text up to its first illegal place (lone surrogate, U+0000, past U+10FFFF).
std::string WideToUtf8String(const std::wstring& text);

// Wide text of well-formed UTF-8 up to the first ill-formed or cut-off sequence.
std::wstring Utf8ToWideString(const std::string& text);

// The text in the ANSI code page, NUL-terminated; a character the code page lacks
// becomes '?'. Null for a null text.
std::unique_ptr<char[]> WideToAnsiNew(const wchar_t* text);

// The ANSI code page text as wide text, NUL-terminated; null for a null text or bytes
// that are not valid in the code page.
std::unique_ptr<wchar_t[]> AnsiToWideNew(const char* text);

// How many wide characters, NUL included, AnsiToWideLen needs for the text; 0 when the
// text is null or not valid in the code page.
int AnsiToWideCount(const char* text);

// An array of `capacity` wide characters holding the converted text, cut to fit and
// always NUL-terminated (empty when the text cannot be converted); null when capacity
// is not positive or the text is null.
std::unique_ptr<wchar_t[]> AnsiToWideLen(int capacity, const char* text);

// The text a caller's getter handed over; a null pointer reads as an empty text.
inline std::wstring WideTextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// Decimal digits of a positive number, no sign; an empty text for 0 and below (a server
// id of 0 gives an empty "KNSID").
std::string IntToDecString(int value);
