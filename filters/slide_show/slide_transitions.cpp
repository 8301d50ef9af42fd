// The twenty slide transitions and their table.
#include "slide_transitions.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>

using karvo::media::BitmapInfoHeader;

namespace {

struct PictureSize {
    int width;
    int height;
    bool bottomUp;
};

PictureSize SizeOf(const BitmapInfoHeader& header) {
    return {header.biWidth, std::abs(header.biHeight), header.biHeight > 0};
}

// S·p as the transitions have always computed it: the product of the whole size and the
// single-precision progress, in double precision, truncated (7/80 of 640 gives 55).
int Extent(int size, float progress) { return static_cast<int>(static_cast<double>(size) * static_cast<double>(progress)); }

// A rectangle of the picture (top-down) where it lies in memory.
QRect InMemory(const PictureSize& size, const QRect& picture) {
    if (!size.bottomUp) return picture;
    return QRect(picture.x(), size.height - picture.y() - picture.height(), picture.width(), picture.height());
}

// The common part of every routine: both pictures usable and a painter on the work one.
template <class Draw>
void WithPainter(const BitmapInfoHeader& header, QImage& work, const QImage& next, Draw draw) {
    if (next.isNull() || work.isNull()) return;
    QPainter painter;
    if (!painter.begin(&work)) return;
    draw(painter, SizeOf(header));
}

// The next photo's part `source` drawn unscaled at `target` (both top-down).
void CopyPart(QPainter& painter, const PictureSize& size, const QImage& next, const QRect& target, const QRect& source) {
    if (target.isEmpty()) return;
    painter.drawImage(InMemory(size, target), next, InMemory(size, source));
}

void CopySame(QPainter& painter, const PictureSize& size, const QImage& next, const QRect& area) {
    CopyPart(painter, size, next, area, area);
}

}  // namespace

void SlideFromLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, p);
        CopyPart(painter, s, next, QRect(0, 0, w, s.height), QRect(s.width - w, 0, w, s.height));
    });
}

void SlideFromRight(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, p);
        CopyPart(painter, s, next, QRect(s.width - w, 0, w, s.height), QRect(0, 0, w, s.height));
    });
}

void SlideFromTop(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int h = Extent(s.height, p);
        CopyPart(painter, s, next, QRect(0, 0, s.width, h), QRect(0, s.height - h, s.width, h));
    });
}

void SlideFromBottom(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int h = Extent(s.height, p);
        CopyPart(painter, s, next, QRect(0, s.height - h, s.width, h), QRect(0, 0, s.width, h));
    });
}

void WipeFromLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        CopySame(painter, s, next, QRect(0, 0, Extent(s.width, p), s.height));
    });
}

void WipeFromRight(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, p);
        CopySame(painter, s, next, QRect(s.width - w, 0, w, s.height));
    });
}

void WipeFromTop(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        CopySame(painter, s, next, QRect(0, 0, s.width, Extent(s.height, p)));
    });
}

void WipeFromBottom(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int h = Extent(s.height, p);
        CopySame(painter, s, next, QRect(0, s.height - h, s.width, h));
    });
}

void BoxFromBottomLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, p);
        const int h = Extent(s.height, p);
        CopySame(painter, s, next, QRect(0, s.height - h, w, h));
    });
}

void BoxFromBottomRight(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, p);
        const int h = Extent(s.height, p);
        CopySame(painter, s, next, QRect(s.width - w, s.height - h, w, h));
    });
}

void BoxFromTopLeft(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        CopySame(painter, s, next, QRect(0, 0, Extent(s.width, p), Extent(s.height, p)));
    });
}

void BoxFromCentre(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, p);
        const int h = Extent(s.height, p);
        CopySame(painter, s, next, QRect((s.width - w) / 2, (s.height - h) / 2, w, h));
    });
}

void BandFromCentreVertical(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, p);
        CopySame(painter, s, next, QRect((s.width - w) / 2, 0, w, s.height));
    });
}

void BandFromCentreHorizontal(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int h = Extent(s.height, p);
        CopySame(painter, s, next, QRect(0, (s.height - h) / 2, s.width, h));
    });
}

void BlindsVertical(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int band = s.width / 8;
        const int w = Extent(band, p);
        for (int k = 0; k < 8; ++k) CopySame(painter, s, next, QRect(k * band, 0, w, s.height));
    });
}

void BlindsHorizontal(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int band = s.height / 8;
        const int h = Extent(band, p);
        for (int k = 0; k < 8; ++k) CopySame(painter, s, next, QRect(0, k * band, s.width, h));
    });
}

void FadeIn(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize&) {
        painter.setOpacity(p);
        painter.drawImage(QPoint(0, 0), next);
    });
}

void BoxIn(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int w = Extent(s.width, 1.0f - p);
        const int h = Extent(s.height, 1.0f - p);
        const QRect box((s.width - w) / 2, (s.height - h) / 2, w, h);
        painter.setClipRegion(QRegion(0, 0, s.width, s.height).subtracted(QRegion(InMemory(s, box))));
        painter.drawImage(QPoint(0, 0), next);
    });
}

namespace {

// The circle of diameter d in the middle of the picture, as a clip in memory order.
QRegion CentredCircle(const PictureSize& s, int d) {
    return QRegion(InMemory(s, QRect((s.width - d) / 2, (s.height - d) / 2, d, d)), QRegion::Ellipse);
}

}  // namespace

void CircleOut(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int d = std::min(Extent(s.height, p), Extent(s.width, p));
        painter.setClipRegion(CentredCircle(s, d));
        painter.drawImage(QPoint(0, 0), next);
    });
}

void CircleIn(const BitmapInfoHeader& header, QImage& work, const QImage& next, float p) {
    WithPainter(header, work, next, [&](QPainter& painter, const PictureSize& s) {
        const int d = std::min(Extent(s.height, 1.0f - p), Extent(s.width, 1.0f - p));
        painter.setClipRegion(QRegion(0, 0, s.width, s.height).subtracted(CentredCircle(s, d)));
        painter.drawImage(QPoint(0, 0), next);
    });
}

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
