// The song buffer test run before a song is kept or played: pure, allocation-free and
// reentrant (it runs on a download worker while a song plays).
#pragma once

#include <cstddef>
#include <cstdint>

namespace karvona {

// Where a section lies within a tested buffer.
struct SectionSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
    bool present = false;
};

// The known sections of a buffer that passed the test.
struct SectionLayout {
    SectionSpan meta, midi, lyrics1, lyrics2;
};

// 0 when the buffer is an intact song, else the SongCheckResult of the first failed step.
// Each step reads only what the earlier steps bounded. `layout`, when given, receives the
// known sections of an intact buffer.
int CheckSongBuffer(const void* data, int64_t length, SectionLayout* layout = nullptr);

}  // namespace karvona
