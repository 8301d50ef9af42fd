// A video frame as it lies in a sample: DIB rows (bytes B, G, R[, X]), bottom-up when
// the height is positive, each row padded to 4 bytes. Picture coordinates have y = 0 at
// the top of the picture; memory coordinates follow the rows as they lie in memory.
//
// Two traps this class keeps away from:
//  - a QImage with a negative stride: Qt silently replaces it and then reads and
//    writes past the buffer. MemoryImage always has the positive stride of the rows.
//  - a flipping QTransform to draw into a bottom-up frame: it lands one row off and is
//    ten times slower. Map each rectangle with MirrorY and draw into MemoryImage.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <optional>

#include "karvo/media/media_type.h"

namespace karvo::media {

class FrameView {
public:
    // A view over length bytes laid out as layout says; nothing when they do not fit.
    static std::optional<FrameView> Of(uint8_t* bits, size_t length, const RgbLayout& layout);

    uint8_t* Bits() const { return m_bits; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    int BytesPerPixel() const { return m_bytesPerPixel; }
    bool BottomUp() const { return m_bottomUp; }

    // The first byte of picture row y (0 = the top of the picture).
    uint8_t* Row(int pictureY) const;

    // A picture rectangle in memory coordinates (and back): y' = H - y - h for
    // bottom-up rows, unchanged for top-down ones.
    QRect MirrorY(const QRect& rect) const;

    // The bytes in memory order as a QImage without a copy: BGR888 for 24 bits, RGB32 for
    // 32. Drawing into it changes the frame; valid while the frame's memory is.
    QImage MemoryImage() const;

private:
    FrameView() = default;
    uint8_t* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_bytesPerPixel = 3;
    bool m_bottomUp = true;
};

// Draws srcRect of a premultiplied ARGB32 image over the frame with its top-left corner
// at the picture position pos; what falls outside the frame or the image is left out.
// Other formats of source are converted first (which allocates).
void BlendPremultiplied(const FrameView& frame, QPoint pos, const QImage& source, QRect srcRect);

// FNV-1a (64 bits) over the picture rows, top row first, without the row padding.
uint64_t FrameChecksum(const FrameView& frame);

// FNV-1a (64 bits) of plain bytes.
uint64_t Fnv1a64(const uint8_t* bytes, size_t length, uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace karvo::media
