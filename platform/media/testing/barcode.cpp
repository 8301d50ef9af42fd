/*
 * Paints a frame number into a picture and reads it back. A band of black and white squares along
 * the top carries the bits, with a red area over a blue one below it, so a flipped picture or
 * swapped colour channels is rejected and not misread. Drawing and reading derive the same
 * geometry from the frame's size and must change together. The reader averages the middle of each
 * area, which tolerates blurred edges and slightly shifted colours.
 */
#include "karvo/media/testing/barcode.h"

#include <cstring>
#include <vector>

namespace karvo::media::testing {

namespace {

// In the byte order of the pixels in memory, so red is {0, 0, 255}.
struct Colour {
    uint8_t b, g, r;
};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kRed{0, 0, 255};
constexpr Colour kBlue{255, 0, 0};

void FillRow(uint8_t* row, int from, int to, int bpp, Colour colour) {
    for (int x = from; x < to; ++x) {
        uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * bpp;
        pixel[0] = colour.b;
        pixel[1] = colour.g;
        pixel[2] = colour.r;
        if (bpp == 4) pixel[3] = 0;
    }
}

// Rounds down; columns left over at the right belong to no square and are painted black.
int BlockSide(const FrameView& frame) { return frame.Width() / kBarcodeBits; }

// The mean colour of the middle half of a rectangle in picture coordinates.
void MeanColour(const FrameView& frame, int left, int top, int width, int height, int* r, int* g, int* b) {
    // A quarter is cut from each side: a 40-pixel square at 0 is sampled from 10 up to, but not
    // including, 30.
    int x0 = left + width / 4, x1 = left + width - width / 4;
    int y0 = top + height / 4, y1 = top + height - height / 4;
    long sum[3] = {0, 0, 0};
    long count = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = frame.Row(y);
        for (int x = x0; x < x1; ++x) {
            const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * frame.BytesPerPixel();
            sum[0] += pixel[0];
            sum[1] += pixel[1];
            sum[2] += pixel[2];
            ++count;
        }
    }
    if (count == 0) count = 1;
    *b = static_cast<int>(sum[0] / count);
    *g = static_cast<int>(sum[1] / count);
    *r = static_cast<int>(sum[2] / count);
}

}  // namespace

void DrawBarcode(const FrameView& frame, int index) {
    const int side = BlockSide(frame);
    const int bpp = frame.BytesPerPixel();
    // Halves what lies below the band: with side 40 and height 240 the split is 140, giving red
    // and blue 100 rows each.
    const int split = (frame.Height() + side) / 2;
    // Rows repeat: build each kind once and copy it.
    std::vector<uint8_t> band(static_cast<size_t>(frame.Width()) * bpp);
    for (int bit = 0; bit < kBarcodeBits; ++bit) {
        // The leftmost square is the highest bit; bits of index beyond kBarcodeBits are dropped.
        bool set = (index >> (kBarcodeBits - 1 - bit)) & 1;
        FillRow(band.data(), bit * side, (bit + 1) * side, bpp, set ? kWhite : kBlack);
    }
    FillRow(band.data(), kBarcodeBits * side, frame.Width(), bpp, kBlack);
    std::vector<uint8_t> red(band.size());
    std::vector<uint8_t> blue(band.size());
    FillRow(red.data(), 0, frame.Width(), bpp, kRed);
    FillRow(blue.data(), 0, frame.Width(), bpp, kBlue);
    for (int y = 0; y < frame.Height(); ++y) {
        const std::vector<uint8_t>& row = y < side ? band : (y < split ? red : blue);
        std::memcpy(frame.Row(y), row.data(), row.size());
    }
}

std::optional<int> ReadBarcode(const FrameView& frame) {
    const int side = BlockSide(frame);
    // Three sides of height guarantee each colour area at least as many rows as the band.
    if (side < 4 || frame.Height() < 3 * side) return std::nullopt;
    const int split = (frame.Height() + side) / 2;
    int r, g, b;
    MeanColour(frame, 0, side, frame.Width(), split - side, &r, &g, &b);
    if (!(r > 150 && b < 100)) return std::nullopt;   // red must be above
    MeanColour(frame, 0, split, frame.Width(), frame.Height() - split, &r, &g, &b);
    if (!(b > 150 && r < 100)) return std::nullopt;   // blue below
    int index = 0;
    for (int bit = 0; bit < kBarcodeBits; ++bit) {
        MeanColour(frame, bit * side, 0, side, side, &r, &g, &b);
        // The weights add up to 256, so the shift brings the result back to 0..255.
        int luma = (r * 77 + g * 150 + b * 29) >> 8;
        if (luma > 170) {
            index |= 1 << (kBarcodeBits - 1 - bit);
        } else if (luma > 85) {
            return std::nullopt;   // neither white nor black: not a barcode
        }
    }
    return index;
}

}  // namespace karvo::media::testing
