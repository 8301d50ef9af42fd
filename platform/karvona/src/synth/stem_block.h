// One block of rendered sound, split into the accompaniment and the guide melody, both
// interleaved stereo floats. Sized for the largest block so the audio path never allocates.
#pragma once

#include <cstddef>

namespace karvona {

inline constexpr int kMaxBlockFrames = 2048;

struct StemBlock {
    float accompaniment[kMaxBlockFrames * 2];
    float melody[kMaxBlockFrames * 2];
};

}  // namespace karvona
