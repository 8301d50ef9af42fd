// The twenty slide transitions and their table. Parts of the next photo are copied row by
// row into the work picture (mirrored for bottom-up rows), shapes cut as regions: exact,
// and cheaper than painting, whose thread pool and format conversions cost more than the copy.
#include "slide_transitions.h"

#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <cstring>

using karvo::media::BitmapInfoHeader;

namespace {

// Draws one frame of a transition by copying or mixing bytes of the next photo into the work
// picture. Each transition function turns the progress into a rectangle or region and draws it
// through WithPictures, which makes a TransitionPictures for the call and skips the drawing if
// either picture does not match the header. Nothing is kept here between calls: the work picture
// itself carries what earlier frames drew, and the wipes, boxes and fade build on that.
// SlideTransitionTable fixes the order in which the functions are handed out.
struct PictureSize {
    int width;
    int height;
    // Set by a positive biHeight: memory row 0 is then the bottom row of the picture.
    bool bottomUp;
};

// S·p as the transitions have always computed it: the product of the whole size and the
// single-precision progress, in double precision, truncated (7/80 of 640 gives 55).
int Extent(int size, float progress) { return static_cast<int>(static_cast<double>(size) * static_cast<double>(progress)); }

// Eight bytes of work and next mixed by weight (0 to 256): the even and the odd bytes each
// in 16-bit lanes, whose sums stay below 65536.
uint64_t BlendLanes(uint64_t work, uint64_t next, uint64_t weight) {
    // Picks every second byte and leaves an empty byte above it for the product, which is at most
    // 255 * 256 + 128 = 65408, so no lane carries into its neighbour.
    constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
    // Half of 256 in each lane, so that dropping the low byte rounds to nearest instead of down.
    constexpr uint64_t kRound = 0x0080008000800080ull;
    // The two weights add up to 256, so weight 0 gives back work unchanged and 256 gives next. A
    // weight above 256 would wrap around here.
    const uint64_t keep = 256 - weight;
    const uint64_t even = (((work & kLow) * keep + (next & kLow) * weight + kRound) >> 8) & kLow;
    // The odd bytes are shifted down before multiplying, and their results then already lie in the
    // high byte of each lane, so a mask is enough where the even bytes need a shift. Work 100 and
    // next 200 at weight 64 give 19200 + 12800 + 128 = 32128, whose high byte is 125.
    const uint64_t odd = (((work >> 8) & kLow) * keep + ((next >> 8) & kLow) * weight + kRound) & ~kLow;
    return even | odd;
}

// The work picture and the next photo as the header describes them, in memory order.
// Anything else (a picture that could not be made, or one of another size) draws nothing.
class TransitionPictures {
public:
    TransitionPictures(const BitmapInfoHeader& header, QImage& work, const QImage& next)
        : m_size{header.biWidth, std::abs(header.biHeight), header.biHeight > 0}, m_work(work), m_next(next) {}

    // Has to hold before Copy or Blend is called, as neither checks the images' format or size
    // again.
    bool Usable() const { return Fits(m_work) && Fits(m_next); }
    const PictureSize& Size() const { return m_size; }
    QRect Whole() const { return QRect(0, 0, m_size.width, m_size.height); }

    // The next photo's part `source` unscaled at `target`, both in picture rows (top
    // down), row by row into memory rows.
    void Copy(QRect target, const QRect& source) {
        // Clipping is done in target coordinates, and the shift leads back to the source. Only the
        // source's corner is used; the size comes from the target. With a target at column 0 and a
        // source at column 480, target column 10 reads column 490.
        const QRect clipped = target.intersected(Whole());
        const QPoint shift = source.topLeft() - target.topLeft();
        // Progress 0 gives an empty rectangle and ends here. A source reaching outside the photo
        // is dropped whole, because memcpy would read past the rows.
        if (clipped.isEmpty() || !Whole().contains(clipped.translated(shift))) return;
        const size_t bytes = static_cast<size_t>(clipped.width()) * 3;
        // QRect::bottom() is the last row inside the rectangle, hence the <=.
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            // The address is asked for anew on each row, since rows can be padded: with QImage's
            // default four-byte alignment, 639 pixels use 1917 bytes of a 1920-byte row.
            std::memcpy(m_work.scanLine(MemoryRow(y)) + clipped.left() * 3,
                        m_next.constScanLine(MemoryRow(y + shift.y())) + (clipped.left() + shift.x()) * 3, bytes);
        }
    }
    void CopySame(const QRect& area) { Copy(area, area); }
    void CopySame(const QRegion& area) {
        // The rectangles of a QRegion do not overlap, so no pixel is copied twice.
        for (const QRect& rect : area) CopySame(rect);
    }

    // The whole next photo over the work picture with opacity p: each byte becomes
    // (next * w + work * (256 - w) + 128) / 256, four bytes at a time in 16-bit lanes.
    void Blend(float p) {
        // The clamp keeps the weight within the 0 to 256 that the unsigned 256 - weight needs.
        // Adding 0.5 rounds: p = 0.25 gives 64, and 79/80 gives 252.8 and so 253.
        const auto weight = static_cast<uint64_t>(std::clamp(p, 0.0f, 1.0f) * 256.0f + 0.5f);
        const size_t bytes = static_cast<size_t>(m_size.width) * 3;
        // Rows are taken as they lie in memory: both pictures share one row order, so mirroring
        // would change nothing.
        for (int y = 0; y < m_size.height; ++y) {
            uint8_t* out = m_work.scanLine(y);
            const uint8_t* in = m_next.constScanLine(y);
            size_t i = 0;
            // A group of eight may split a pixel, which is harmless as all three colours use the
            // same weight. A row of 640 pixels has 1920 bytes, exactly 240 groups.
            for (; i + 8 <= bytes; i += 8) {
                uint64_t a, b;
                // memcpy, not a cast to uint64_t*, because a row is not sure to start on an
                // eight-byte boundary.
                std::memcpy(&a, out + i, 8);
                std::memcpy(&b, in + i, 8);
                const uint64_t mixed = BlendLanes(a, b, weight);
                std::memcpy(out + i, &mixed, 8);
            }
            // The rest of the row by the same formula, so it matches the groups: 639 pixels leave
            // 1917 - 1912 = 5 bytes.
            for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((in[i] * weight + out[i] * (256 - weight) + 128) >> 8);
        }
    }

private:
    // The format matters as much as the size: Copy and Blend count on three bytes per pixel.
    bool Fits(const QImage& image) const {
        return !image.isNull() && image.format() == QImage::Format_BGR888 && image.width() == m_size.width &&
               image.height() == m_size.height;
    }
    // With 480 bottom-up rows, picture row 0 is memory row 479 and row 479 is memory row 0.
    int MemoryRow(int pictureRow) const { return m_size.bottomUp ? m_size.height - 1 - pictureRow : pictureRow; }

    const PictureSize m_size;
    // A reference, so the drawing lands in the caller's image; it need only last for the one
    // WithPictures call.
    QImage& m_work;
    const QImage& m_next;
};

// Calls draw at most once and before returning, which is why the lambdas below may capture p by
// reference.
template <class Draw>
void WithPictures(const BitmapInfoHeader& header, QImage& work, const QImage& next, Draw draw) {
    TransitionPictures pictures(header, work, next);
    if (pictures.Usable()) draw(pictures, pictures.Size());
}

}  // namespace

void SlideFromLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int w = Extent(s.width, p);
        pictures.Copy(QRect(0, 0, w, s.height), QRect(s.width - w, 0, w, s.height));
    });
}

// The left edge leads here: at p = 0.25, columns 0 to 159 land on 480 to 639.
void SlideFromRight(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int w = Extent(s.width, p);
        pictures.Copy(QRect(s.width - w, 0, w, s.height), QRect(0, 0, w, s.height));
    });
}

// The bottom edge leads: at p = 0.25 and 480 high, rows 360 to 479 land on 0 to 119.
void SlideFromTop(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int h = Extent(s.height, p);
        pictures.Copy(QRect(0, 0, s.width, h), QRect(0, s.height - h, s.width, h));
    });
}

void SlideFromBottom(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int h = Extent(s.height, p);
        pictures.Copy(QRect(0, s.height - h, s.width, h), QRect(0, 0, s.width, h));
    });
}

// Unlike a slide, a wipe uncovers each pixel at its own place. The rectangle always starts at the
// edge, so it also covers what a skipped frame would have drawn.
void WipeFromLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        pictures.CopySame(QRect(0, 0, Extent(s.width, p), s.height));
    });
}

void WipeFromRight(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int w = Extent(s.width, p);
        pictures.CopySame(QRect(s.width - w, 0, w, s.height));
    });
}

void WipeFromTop(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        pictures.CopySame(QRect(0, 0, s.width, Extent(s.height, p)));
    });
}

void WipeFromBottom(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int h = Extent(s.height, p);
        pictures.CopySame(QRect(0, s.height - h, s.width, h));
    });
}

// Both sides grow with p, so the area grows with its square: at p = 0.5 a quarter of the picture
// is covered.
void BoxFromBottomLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int w = Extent(s.width, p);
        const int h = Extent(s.height, p);
        pictures.CopySame(QRect(0, s.height - h, w, h));
    });
}

void BoxFromBottomRight(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int w = Extent(s.width, p);
        const int h = Extent(s.height, p);
        pictures.CopySame(QRect(s.width - w, s.height - h, w, h));
    });
}

void BoxFromTopLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        pictures.CopySame(QRect(0, 0, Extent(s.width, p), Extent(s.height, p)));
    });
}

void BoxFromCentre(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int w = Extent(s.width, p);
        const int h = Extent(s.height, p);
        // Halving drops the odd pixel: a box 55 wide in 640 has 292 columns to its left and 293 to
        // its right.
        pictures.CopySame(QRect((s.width - w) / 2, (s.height - h) / 2, w, h));
    });
}

void BandFromCentreVertical(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int w = Extent(s.width, p);
        pictures.CopySame(QRect((s.width - w) / 2, 0, w, s.height));
    });
}

void BandFromCentreHorizontal(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int h = Extent(s.height, p);
        pictures.CopySame(QRect(0, (s.height - h) / 2, s.width, h));
    });
}

void BlindsVertical(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int band = s.width / 8;
        // The progress applies to one band, so all eight open together: at 640 wide a band is 80,
        // and p = 0.5 fills columns 0 to 39, 80 to 119 and so on.
        const int w = Extent(band, p);
        for (int k = 0; k < 8; ++k) pictures.CopySame(QRect(k * band, 0, w, s.height));
    });
}

void BlindsHorizontal(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int band = s.height / 8;
        const int h = Extent(band, p);
        for (int k = 0; k < 8; ++k) pictures.CopySame(QRect(0, k * band, s.width, h));
    });
}

// Mixes over a work picture that already holds the earlier mixes, so the old photo fades faster
// than p alone suggests: weights of 0.25 and then 0.5 leave 0.75 * 0.5 = 37.5 percent of it.
void FadeIn(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize&) { pictures.Blend(p); });
}

void BoxIn(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        // The box is the part still to be left alone, so it shrinks as p grows: at p = 0.25 in 640
        // x 480 it is 480 x 360 at (80, 60).
        const int w = Extent(s.width, 1.0f - p);
        const int h = Extent(s.height, 1.0f - p);
        const QRect box((s.width - w) / 2, (s.height - h) / 2, w, h);
        // At p = 1 the box is empty and the whole photo is copied.
        pictures.CopySame(QRegion(pictures.Whole()).subtracted(QRegion(box)));
    });
}

namespace {

// The circle of diameter d in the middle of the picture.
QRegion CentredCircle(const PictureSize& s, int d) {
    return QRegion(QRect((s.width - d) / 2, (s.height - d) / 2, d, d), QRegion::Ellipse);
}

}  // namespace

void CircleOut(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        // The shorter side limits the circle: in 640 x 480 it ends 480 across, and the corners
        // keep the work picture's pixels.
        pictures.CopySame(CentredCircle(s, std::min(Extent(s.height, p), Extent(s.width, p))));
    });
}

void CircleIn(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPictures(header, work, next, [&](TransitionPictures& pictures, const PictureSize& s) {
        const int d = std::min(Extent(s.height, 1.0f - p), Extent(s.width, 1.0f - p));
        // What lies outside the circle is copied, so in 640 x 480 the corners change from the very
        // first call, even at p = 0.
        pictures.CopySame(QRegion(pictures.Whole()).subtracted(CentredCircle(s, d)));
    });
}

// The position in the list is part of the behaviour: the stream test expects entry 1 to be
// WipeFromLeft. Repeats are entries of their own, such as FadeIn at 11, 23 and 26.
std::vector<SlideTransition> SlideTransitionTable() {
    return {
        SlideFromLeft,      WipeFromLeft,     SlideFromRight,           SlideFromTop,   SlideFromBottom,
        WipeFromTop,        WipeFromRight,    WipeFromBottom,           BandFromCentreHorizontal,
        CircleOut,          BandFromCentreVertical, FadeIn,             CircleIn,       BoxFromBottomLeft,
        BoxFromCentre,      BoxFromBottomRight, BoxFromTopLeft,         BoxIn,          BoxFromBottomRight,
        BoxIn,              BandFromCentreHorizontal, CircleOut,        BandFromCentreVertical,
        FadeIn,             CircleIn,         BlindsVertical,           FadeIn,         BlindsHorizontal,
    };
}
