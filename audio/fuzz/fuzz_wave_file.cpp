// Arbitrary bytes read as a wave file: no crash, no read past the bytes, and never more
// data than the bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    karvo::wave::MemorySource source({bytes, size});
    karvo::wave::LoadedWave wave = karvo::wave::ReadWave(source, size_t{1} << 20);
    if (wave.data.size() > size) std::abort();
    return 0;
}
