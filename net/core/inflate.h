// Inflation of compressed reply bodies (zlib or gzip, recognised by their header) into
// the XML text the reply handlers parse.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// No reply inflates to more than this; a bigger result is treated as a hostile body.
inline constexpr size_t kInflateOutputCap = 64 * 1024 * 1024;

// Inflates inputLength bytes at input into a new block at *output (whatever *output held
// is not freed). Results:
//   0   success: *output is a malloc'ed block holding *outputLength bytes (not
//       NUL-terminated; null when the text is empty)
//   -3  (Z_DATA_ERROR) a stream that is not compressed, is cut short, is corrupt or needs
//       a dictionary: *output holds the *outputLength bytes produced before the fault;
//       also a stream that would inflate to more than outputCap bytes, whose output is
//       released instead (*output null, *outputLength 0)
//   -4  (Z_MEM_ERROR) out of memory: the output is released
//   -2 / -6  the stream could not be set up (or output / outputLength is null)
// The caller frees *output with std::free in every case, also after a failure; wrapping
// it in an InflatedBlock at once does that.
int InflateBuffer(const void* input, size_t inputLength, char** output, size_t* outputLength,
                  size_t outputCap = kInflateOutputCap);

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
using InflatedBlock = std::unique_ptr<char, FreeDeleter>;
