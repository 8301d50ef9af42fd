// The table generated at build time from Unicode's Unihan data: for each character with
// a Mandarin reading, the first letter of its first reading and its total strokes,
// sorted by code point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace karvo::service {

struct UnihanEntry {
    char32_t codepoint;
    char initial;       // 'A' .. 'Z'
    uint8_t strokes;    // 0 when Unihan gives none
};

extern const UnihanEntry kUnihanTable[];
extern const size_t kUnihanTableSize;

}  // namespace karvo::service
