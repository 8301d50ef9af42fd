// Decodes a picture from outside with its size checked against caps before decoding.
#pragma once

#include <QIODevice>
#include <QImage>

#include "kvgdi/image.h"

namespace kvgdi {

struct DecodedPicture {
    QImage image;   // 32-bit premultiplied, 96 dpi; null on failure
    Status status = Ok;
};

// Reads BMP, PNG, JPEG, GIF (first frame) or TIFF (first page), chosen by content.
DecodedPicture DecodePicture(QIODevice& device, const PictureLimits& limits, bool convertToSrgb);

}  // namespace kvgdi
