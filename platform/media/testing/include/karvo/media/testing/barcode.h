// Barcode frames: the frame index drawn so that it survives lossy coding. The top band
// holds 16 blocks (each W/16 wide and as high), white for a set bit and black for a
// clear one, most significant bit first; below it the picture is red above and blue
// below, so a frame that came out upside down reads as no frame at all.
#pragma once

#include <optional>

#include "karvo/media/frame_view.h"

namespace karvo::media::testing {

inline constexpr int kBarcodeBits = 16;

// Draws the barcode of index (0 to 65535) into frame.
void DrawBarcode(const FrameView& frame, int index);

// The index in frame, or nothing when the picture does not hold one upright.
std::optional<int> ReadBarcode(const FrameView& frame);

}  // namespace karvo::media::testing
