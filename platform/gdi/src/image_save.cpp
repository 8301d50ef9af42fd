// Saving pictures: encoders looked up by MIME type, written through a temporary file so a
// failed write never leaves half a picture under the name.
#include <QImageWriter>
#include <QSaveFile>
#include <cwchar>

#include "karvo/text_codec.h"
#include "kvgdi/image.h"

namespace kvgdi {
namespace {

const ImageEncoder kEncoders[] = {
    {L"image/png", "png"},
    {L"image/bmp", "bmp"},
    {L"image/jpeg", "jpeg"},
};

}  // namespace

const ImageEncoder* FindImageEncoder(const wchar_t* mimeType) {
    if (mimeType == nullptr) return nullptr;
    for (const ImageEncoder& encoder : kEncoders)
        if (std::wcscmp(encoder.mimeType, mimeType) == 0) return &encoder;
    return nullptr;
}

Status Image::Save(const wchar_t* filename, const ImageEncoder* encoder) const {
    const QImage& image = m_surface->Image();
    if (filename == nullptr || *filename == 0 || encoder == nullptr || image.isNull()) return SetStatus(InvalidParameter);

    const bool opaque = m_format == PixelFormat24bppRGB || m_format == PixelFormat32bppRGB;
    const QByteArray format(encoder->format);
    QImage output;
    if (format == "bmp" || format == "jpeg" || opaque)
        output = image.convertToFormat(QImage::Format_RGB888);   // 24-bit BMP with a 54-byte header
    else
        output = image.convertToFormat(QImage::Format_ARGB32);   // PNG stores straight alpha
    if (output.isNull()) return SetStatus(OutOfMemory);

    QSaveFile file(QString::fromStdString(karvo::WideToUtf8(filename)));
    if (!file.open(QIODevice::WriteOnly)) return SetStatus(Win32Error);
    QImageWriter writer(&file, format);
    if (!writer.write(output)) {
        file.cancelWriting();
        return SetStatus(Win32Error);
    }
    return SetStatus(file.commit() ? Ok : Win32Error);
}

}  // namespace kvgdi
