/*
 * Converts between a slider's positions and the pixels of its thumb's centre, in doubles so that
 * wide ranges do not overflow. With a client from 0 to 200, margins of 10 and a thumb of 20 the
 * track is 160: position 50 of 0 to 100 gives pixel 10 + 80 + 10 = 100, and pixel 100 gives 80 /
 * 160 of the range, 50 again.
 */
#include "uikit/slider_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int TruncatedInt(double value) {
    // Written as a negation so that NaN, which fails any comparison, lands here too and gives 0.
    if (!(value > double(INT_MIN))) return value != value ? 0 : INT_MIN;
    if (value >= double(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

int SliderGeometry::Track() const { return clientEnd - marginEnd - clientStart - marginStart - thumbLength; }

int SliderGeometry::PosToPixel(int position) const {
    const int track = Track();
    const double span = double(maximum) - double(minimum);
    const int start = marginStart + thumbLength / 2;
    if (span == 0 || track <= 0) return start;
    return marginStart + TruncatedInt(double(track) * (double(position) - double(minimum)) / span) + thumbLength / 2;
}

int SliderGeometry::PixelToPos(int pixel) const {
    const int track = Track();
    if (track <= 0 || maximum == minimum) return minimum;
    const double share = (double(pixel) - thumbLength / 2 - marginStart) / double(track);
    return TruncatedInt(share * (double(maximum) - double(minimum)) + double(minimum));
}

int SliderGeometry::HoldInChannel(int pixel) const {
    const int low = marginStart + thumbLength / 2;
    const int high = clientEnd - marginEnd - thumbLength / 2 - clientStart;
    // The lower bound is applied last, so it wins when the channel is shorter than the thumb.
    return std::max(low, std::min(pixel, high));
}

int SliderGeometry::Clamp(int position) const { return std::max(minimum, std::min(position, maximum)); }
