/*
 * Derives search keys from UTF-8 text. A decoder steps through the bytes one code point at a time,
 * and each result is looked up in the sorted Unihan table; a hit counts as a Chinese character,
 * and what is left is grouped into Latin words.
 */
#include "catalogue/title_keys.h"

#include <algorithm>
#include <cctype>

#include "catalogue/unihan_table.h"

namespace karvo::service {
namespace {

const UnihanEntry* FindCharacter(char32_t codepoint) {
    const UnihanEntry* end = kUnihanTable + kUnihanTableSize;
    // The binary search relies on the table being sorted by code point; it yields the first entry
    // not below the value, hence the equality test after it.
    const UnihanEntry* found = std::lower_bound(
        kUnihanTable, end, codepoint, [](const UnihanEntry& entry, char32_t value) { return entry.codepoint < value; });
    return found != end && found->codepoint == codepoint ? found : nullptr;
}

// Decodes the code point at text[at], advancing at; 0 for an ill-formed sequence (one
// byte skipped).
char32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0;
    }
    // The shift leaves the lead byte's payload bits: for length 3 the mask is 0x0F, so E4 B8 AD
    // becomes 4, then 0x138, then 0x4E2D.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            // Just the lead byte is skipped, so a character starting at the offending byte is
            // still decoded.
            ++at;
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    at += length;
    return value;
}

}  // namespace

TitleKeys ComputeTitleKeys(std::string_view utf8) {
    TitleKeys keys;
    bool inWord = false;
    bool first = true;
    for (size_t at = 0; at < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, at);
        if (c == 0) continue;
        if (const UnihanEntry* entry = FindCharacter(c)) {
            keys.initials.push_back(entry->initial);
            ++keys.characters;
            // Punctuation leaves first set, but a leading Latin word clears it and the strokes
            // stay 0.
            if (first) keys.firstStrokes = entry->strokes;
            inWord = false;
            first = false;
            continue;
        }
        const bool latin = c < 0x80 && std::isalnum(static_cast<unsigned char>(c));
        // An apostrophe belongs to its word ("Don't" is one word).
        if (latin || (inWord && c == '\'')) {
            // Only a word's first letter or digit counts: "Rock 24" gives the initials "R2" and
            // two characters.
            if (!inWord && latin) {
                keys.initials.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
                ++keys.characters;
                first = false;
            }
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return keys;
}

bool HasChineseCharacter(std::string_view utf8) {
    for (size_t at = 0; at < utf8.size();) {
        if (FindCharacter(NextCodePoint(utf8, at))) return true;
    }
    return false;
}

}  // namespace karvo::service
