// Decodes a picture from outside with its size checked against caps before decoding.
#pragma once

#include <QIODevice>
#include <QImage>
#include <functional>

#include "kvgdi/image.h"

namespace kvgdi {

struct DecodedPicture {
    QImage image;   // 32-bit premultiplied, 96 dpi; null on failure
    Status status = Ok;
};

// The size to decode at, chosen from the size the picture declares.
using DecodeSizeChoice = std::function<QSize(QSize declared)>;

// Reads BMP, PNG, JPEG, GIF (first frame) or TIFF (first page), chosen by content; at the
// chosen size when a choice is given (the caps hold for the declared size).
DecodedPicture DecodePicture(QIODevice& device, const PictureLimits& limits, bool convertToSrgb,
                             const DecodeSizeChoice& chooseSize = {});

}  // namespace kvgdi
