// Test photos for the slide show: 640 x 480, 24 bits, bottom-up, every pixel telling
// which photo it belongs to and where it lies, so a copied pixel shows where it came from.
#pragma once

#include <cstdint>
#include <vector>

#include "karvo/filters/slide_show.h"
#include "karvo/media/frame_view.h"

namespace slide_test {

inline karvo::media::RgbLayout PhotoLayout() {
    karvo::media::RgbLayout layout;
    layout.width = kSlidePhotoWidth;
    layout.height = kSlidePhotoHeight;
    layout.bytesPerPixel = 3;
    layout.stride = kSlidePhotoWidth * 3;
    layout.bottomUp = true;
    layout.imageSize = kSlidePhotoBytes;
    return layout;
}

inline karvo::media::FrameView ViewOf(std::vector<uint8_t>& bytes) {
    return *karvo::media::FrameView::Of(bytes.data(), bytes.size(), PhotoLayout());
}

struct Pixel {
    uint8_t b, g, r;
    bool operator==(const Pixel&) const = default;
};

// Photo k at picture position (x, y).
inline Pixel PhotoPixel(int k, int x, int y) {
    return {static_cast<uint8_t>(x % 256), static_cast<uint8_t>((k << 4) | (x / 256) << 2 | (y / 256)),
            static_cast<uint8_t>(y % 256)};
}

inline std::vector<uint8_t> MakePhoto(int k) {
    std::vector<uint8_t> bytes(kSlidePhotoBytes);
    const karvo::media::FrameView view = ViewOf(bytes);
    for (int y = 0; y < kSlidePhotoHeight; ++y) {
        uint8_t* row = view.Row(y);
        for (int x = 0; x < kSlidePhotoWidth; ++x) {
            const Pixel p = PhotoPixel(k, x, y);
            row[x * 3] = p.b;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.r;
        }
    }
    return bytes;
}

inline Pixel PixelOf(const karvo::media::FrameView& view, int x, int y) {
    const uint8_t* p = view.Row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

}  // namespace slide_test
