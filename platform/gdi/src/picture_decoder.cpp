// Picture decoding for everything that comes from outside: skin entries, downloaded
// pictures, photos. The header's size is checked against the caps before the decoder
// allocates, and a damaged file ends in a failed status.
#include "picture_decoder.h"

#include <QColorSpace>
#include <QImageReader>

namespace kvgdi {
namespace {

// The formats a picture of ours may be in; anything else Qt could read (SVG, TGA, ...)
// is refused so that outside bytes meet as few decoders as possible.
bool IsAcceptedFormat(const QByteArray& format) {
    static const char* const kFormats[] = {"bmp", "png", "jpeg", "jpg", "gif", "tif", "tiff"};
    for (const char* f : kFormats)
        if (format == f) return true;
    return false;
}

bool FitsLimits(QSize size, const PictureLimits& limits) {
    if (size.width() <= 0 || size.height() <= 0) return false;
    if (size.width() > limits.maxSide || size.height() > limits.maxSide) return false;
    return static_cast<long long>(size.width()) * size.height() <= limits.maxPixels;
}

}  // namespace

DecodedPicture DecodePicture(QIODevice& device, const PictureLimits& limits, bool convertToSrgb,
                             const DecodeSizeChoice& chooseSize) {
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();   // sniffs the content
    if (format.isEmpty() || !IsAcceptedFormat(format)) return {{}, UnknownImageFormat};

    // Every accepted format states its size up front; a picture that does not is refused
    // rather than decoded blind.
    const QSize declared = reader.size();
    if (!declared.isValid()) return {{}, InvalidParameter};
    if (!FitsLimits(declared, limits)) return {{}, OutOfMemory};
    if (chooseSize) {
        const QSize wanted = chooseSize(declared);
        if (wanted.width() <= 0 || wanted.height() <= 0) return {{}, InvalidParameter};
        // JPEG decodes straight at a fraction of its size; the others are scaled after.
        if (wanted != declared) reader.setScaledSize(wanted);
    }

    QImage image;
    if (!reader.read(&image) || image.isNull()) return {{}, InvalidParameter};
    // A decoder may produce something other than what its header said (a TIFF page, a
    // GIF's logical screen); the caps hold for what was made too.
    if (!FitsLimits(image.size(), limits)) return {{}, OutOfMemory};

    if (convertToSrgb && image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    image = ToArgbImage(image);
    if (image.isNull()) return {{}, OutOfMemory};
    return {std::move(image), Ok};
}

}  // namespace kvgdi
