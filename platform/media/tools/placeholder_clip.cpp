// Writes one of the background clips the programs ship until real ones take their place:
// a moving picture of our own, drawn frame by frame and encoded by the media layer's
// writer. It loops seamlessly, as the singing view repeats it for a whole song.
//   media_placeholder --style flash|mv OUT.wmv
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "ffmpeg/wmv_file_writer.h"
#include "karvo/media/wm_profile.h"

namespace {

using namespace karvo::media;

// Both drawing functions build the picture from turn alone, the share of the loop that has passed.
// Each motion is a whole multiple of the full circle or a value taken modulo 1, so turn 1 would
// look exactly like turn 0. A factor such as 2.5 on the angle would make the clip jump where it
// repeats.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// In units of 100 ns: 500000 is 50 ms.
constexpr REFERENCE_TIME kFrameDuration = 500000;   // 20 frames a second, as the profiles
constexpr int kFrames = 200;                        // 10 s, one whole turn of every motion

// "flash": bright discs circling over a slowly turning gradient.
void DrawAnimation(QPainter& painter, double turn) {
    const double angle = 2 * std::numbers::pi * turn;
    // The gradient's axis swings across the picture: from (620, 0) to (20, 480) at turn 0, and
    // from (20, 0) to (620, 480) half a turn later.
    QLinearGradient sky(QPointF(kWidth / 2.0 + 300 * std::cos(angle), 0), QPointF(kWidth / 2.0 - 300 * std::cos(angle), kHeight));
    sky.setColorAt(0, QColor::fromHsvF(std::fmod(0.55 + 0.1 * std::sin(angle), 1.0), 0.7, 0.35));
    sky.setColorAt(1, QColor::fromHsvF(std::fmod(0.85 + 0.1 * std::cos(angle), 1.0), 0.8, 0.2));
    painter.fillRect(0, 0, kWidth, kHeight, sky);
    for (int i = 0; i < 7; ++i) {
        const double phase = angle * (i % 2 == 0 ? 1 : -1) + i * 2 * std::numbers::pi / 7;
        // The outermost disc, i = 6, has half axes of 270 and 188. With the largest radius of 38
        // it reaches x = 628 and y = 466, so no disc is cut off at the edge.
        const QPointF centre(kWidth / 2.0 + (120 + 25 * i) * std::cos(phase), kHeight / 2.0 + (80 + 18 * i) * std::sin(phase));
        const double radius = 28 + 10 * std::sin(3 * angle + i);
        QRadialGradient glow(centre, radius);
        // The sum runs up to about 1.85, while a hue must stay within 0 to 1; fmod wraps it, 1.85
        // to 0.85. The rim uses the same hue with alpha 0, so the disc fades out without an edge.
        glow.setColorAt(0, QColor::fromHsvF(std::fmod(i / 7.0 + turn, 1.0), 0.6, 1.0, 0.95));
        glow.setColorAt(1, QColor::fromHsvF(std::fmod(i / 7.0 + turn, 1.0), 0.9, 0.8, 0.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    }
}

// "mv": soft bands of colour drifting like stage light.
void DrawStageLight(QPainter& painter, double turn) {
    const double angle = 2 * std::numbers::pi * turn;
    painter.fillRect(0, 0, kWidth, kHeight, QColor(12, 8, 24));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        const double x = kWidth / 2.0 + 260 * std::sin(angle + i * 1.3);
        QLinearGradient beam(QPointF(x - 90, 0), QPointF(x + 90, 0));
        // Before fmod the hue lies between 0.35 and 1.05. It must not fall below 0, because fmod
        // keeps the sign and would pass on a negative hue.
        const QColor colour = QColor::fromHsvF(std::fmod(0.1 * i + 0.5 + 0.15 * std::sin(angle), 1.0), 0.7, 0.9, 0.45);
        beam.setColorAt(0, Qt::transparent);
        beam.setColorAt(0.5, colour);
        beam.setColorAt(1, Qt::transparent);
        painter.setBrush(beam);
        painter.drawRect(QRectF(x - 90, 0, 180, kHeight));
    }
    // The centre lies below the picture at y = 528 and the radius is 448, so the glow rises from
    // the bottom edge and ends at y = 80.
    QRadialGradient floor(QPointF(kWidth / 2.0, kHeight * 1.1), kWidth * 0.7);
    floor.setColorAt(0, QColor::fromHsvF(std::fmod(turn + 0.6, 1.0), 0.5, 0.6, 0.8));
    floor.setColorAt(1, Qt::transparent);
    painter.setBrush(floor);
    painter.drawRect(0, 0, kWidth, kHeight);
}

int Usage() {
    std::fprintf(stderr, "usage: media_placeholder --style flash|mv OUT.wmv\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "--style") return Usage();
    const std::string style = argv[2];
    if (style != "flash" && style != "mv") return Usage();
    // The pixels start uninitialised; both styles fill the whole picture before they draw on it.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const RgbLayout layout{kWidth, kHeight, 4, static_cast<int>(image.bytesPerLine()), false,
                           static_cast<size_t>(image.sizeInBytes())};
    WmvFileWriter file;
    const int stream = file.AddVideo(MakeVideoStream(kWidth, kHeight, kFrameDuration), layout);
    if (stream < 0 || FAILED(file.Open(argv[3]))) {
        std::fprintf(stderr, "media_placeholder: cannot write %s\n", argv[3]);
        return 1;
    }
    for (int n = 0; n < kFrames; ++n) {
        {
            // The inner block ends the painter before the image's bytes are read for the encoder.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // Runs from 0 to 0.995 and stops short of 1: a frame at 1 would repeat frame 0 and
            // hold the loop for one frame.
            const double turn = static_cast<double>(n) / kFrames;
            style == "flash" ? DrawAnimation(painter, turn) : DrawStageLight(painter, turn);
        }
        const std::optional<FrameView> frame = FrameView::Of(image.bits(), static_cast<size_t>(image.sizeInBytes()), layout);
        if (!frame || FAILED(file.WriteVideo(stream, *frame, n * kFrameDuration))) {
            std::fprintf(stderr, "media_placeholder: encoding frame %d failed\n", n);
            return 1;
        }
    }
    // The writer encodes behind the caller, so a failure in the last frames may show only here.
    if (FAILED(file.Finish())) {
        std::fprintf(stderr, "media_placeholder: finishing %s failed\n", argv[3]);
        return 1;
    }
    return 0;
}
