// Picture decoding from hostile bytes. Inputs that start like a picture are decoded as
// they are; any other input picks a small valid picture of each format and patches its
// bytes, so the fuzzer reaches the decoders' insides without a corpus.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstddef>
#include <cstring>
#include <string>
#include <cstdint>
#include <vector>

#include "kvgdi/graphics.h"
#include "kvgdi/image.h"

namespace {

std::vector<QByteArray> MakeTemplates() {
    QImage image(6, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(40 * x, 50 * y, 90, 60 + 30 * x));
    std::vector<QByteArray> templates;
    for (const char* format : {"png", "bmp", "jpeg", "tiff"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (QImageWriter(&buffer, format).write(image)) templates.push_back(bytes);
    }
    static const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00,
                                         0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00,
                                         0x00, 0x02, 0x03, 0x44, 0x7e, 0x05, 0x00, 0x3b};
    templates.emplace_back(reinterpret_cast<const char*>(kGif), int(sizeof kGif));
    return templates;
}

bool LooksLikeAPicture(const std::uint8_t* data, std::size_t size) {
    static const char* const kStarts[] = {"\x89PNG", "BM", "\xFF\xD8", "GIF8", "II*", "MM\0*"};
    for (const char* start : kStarts) {
        const std::size_t length = start[0] == 'M' ? 4 : std::char_traits<char>::length(start);
        if (size >= length && std::memcmp(data, start, length) == 0) return true;
    }
    return false;
}

void Decode(const QByteArray& bytes) {
    kvgdi::PictureLimits limits;
    limits.maxSide = 4096;
    limits.maxPixels = 4'000'000;
    auto bitmap = kvgdi::Bitmap::FromMemory(bytes.constData(), std::size_t(bytes.size()), 1, limits);
    if (bitmap->GetLastStatus() != kvgdi::Ok) return;
    // Whatever decoded must be drawable.
    kvgdi::Bitmap target(16, 16);
    kvgdi::Graphics graphics(&target);
    graphics.DrawImage(bitmap.get(), 0, 0, 16, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<QByteArray> templates = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return MakeTemplates();
    }();
    if (size == 0) return 0;
    if (LooksLikeAPicture(data, size)) {
        Decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
        return 0;
    }
    // Byte 0 picks the picture, byte 1 how much of it is kept, then (offset, value) patches.
    QByteArray bytes = templates[data[0] % templates.size()];
    if (size > 1 && data[1] < 0xF0) bytes.truncate(qsizetype(bytes.size() * (data[1] + 1) / 0xF0));
    for (std::size_t i = 2; i + 2 < size && !bytes.isEmpty(); i += 3) {
        const std::size_t offset = (std::size_t(data[i]) << 8 | data[i + 1]) % std::size_t(bytes.size());
        bytes[qsizetype(offset)] = char(data[i + 2]);
    }
    Decode(bytes);
    return 0;
}
