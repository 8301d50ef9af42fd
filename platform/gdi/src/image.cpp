// Images and bitmaps: construction, decoding through the capped decoder, pixels, copies.
#include "kvgdi/image.h"

#include <limits>

#include <QBuffer>
#include <QFile>

#include "karvo/outside_file.h"
#include "karvo/text_codec.h"
#include "kvgdi/gdi_objects.h"
#include "picture_decoder.h"

namespace kvgdi {
namespace {

// Builds images from files, memory, sizes or other images, and reads, writes, copies and exports
// their pixels. Files and memory are decoded within the given limits, and the result is kept in a
// Surface, which Graphics draws on. Failure is reported through a status rather than an exception
// or a null object, so callers must check GetLastStatus after construction. Pixels are stored with
// premultiplied alpha, so colours are converted on the way in and out.
bool IsOpaqueFormat(PixelFormat format) {
    return format == PixelFormat24bppRGB || format == PixelFormat32bppRGB;
}

bool IsKnownFormat(PixelFormat format) {
    return format == PixelFormat24bppRGB || format == PixelFormat32bppRGB || format == PixelFormat32bppARGB ||
           format == PixelFormat32bppPARGB;
}

DecodedPicture DecodeFile(const wchar_t* filename, const PictureLimits& limits, bool icm) {
    if (filename == nullptr) return {{}, InvalidParameter};
    // A pipe in a picture's place cannot hold the open; the decoder's caps bound the rest.
    karvo::OutsideFile opened = karvo::OutsideFile::Open(karvo::WideToUtf8(filename), karvo::kAnyFileSize);
    // Only a missing file gets its own status; other failures to open end in AccessDenied.
    if (opened.Status() == karvo::OutsideFileStatus::Missing) return {{}, FileNotFound};
    QFile file;
    // QFile only borrows the descriptor, which stays with opened. That object is declared first
    // and so outlives the QFile reading through it.
    if (!opened.IsOpen() || !file.open(opened.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {{}, AccessDenied};
    return DecodePicture(file, limits, icm);
}

}  // namespace

// A Surface is made even for a null image, so the methods can use m_surface without a null check
// and test the image instead.
Image::Image(QImage image, PixelFormat format, Status status)
    : m_surface(std::make_shared<Surface>(std::move(image))), m_format(format), m_lastStatus(status) {}

Image::Image(const wchar_t* filename, BOOL useEmbeddedColorManagement) {
    DecodedPicture picture = DecodeFile(filename, PictureLimits{}, useEmbeddedColorManagement != 0);
    m_surface = std::make_shared<Surface>(std::move(picture.image));
    m_lastStatus = picture.status;
}

Image::~Image() = default;

// The returned pointer is not null even when decoding failed; the status tells.
std::unique_ptr<Image> Image::FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement) {
    return std::make_unique<Image>(filename, useEmbeddedColorManagement);
}

UINT Image::GetWidth() const { return UINT(std::max(0, m_surface->Image().width())); }
UINT Image::GetHeight() const { return UINT(std::max(0, m_surface->Image().height())); }

// Reading resets the status to Ok, so a failure is reported once.
Status Image::GetLastStatus() const {
    const Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

// The base starts with a null image, and each early return leaves it so: a refused bitmap has
// width and height 0 and a status that gives the reason.
Bitmap::Bitmap(INT width, INT height, PixelFormat format) : Image(QImage(), format, Ok) {
    if (width <= 0 || height <= 0 || !IsKnownFormat(format)) {
        SetStatus(InvalidParameter);
        return;
    }
    const PictureLimits limits;
    // The 1LL makes the product 64-bit: 65536 by 65536 is 4294967296, which would not fit in a
    // 32-bit INT.
    if (width > limits.maxSide || height > limits.maxSide || 1LL * width * height > limits.maxPixels) {
        SetStatus(OutOfMemory);
        return;
    }
    QImage image = MakeArgbImage(width, height);
    if (image.isNull()) {
        SetStatus(OutOfMemory);
        return;
    }
    // Formats without alpha start as opaque black.
    if (IsOpaqueFormat(format)) image.fill(0xFF000000u);
    m_surface = std::make_shared<Surface>(std::move(image));
}

Bitmap::Bitmap(const wchar_t* filename, BOOL useEmbeddedColorManagement) : Image(QImage(), PixelFormat32bppARGB, Ok) {
    DecodedPicture picture = DecodeFile(filename, PictureLimits{}, useEmbeddedColorManagement != 0);
    m_surface = std::make_shared<Surface>(std::move(picture.image));
    SetStatus(picture.status);
}

Bitmap::Bitmap(const QImage& image) : Image(ToArgbImage(image), PixelFormat32bppARGB, Ok) {
    // A null result has two causes: the source was null, or converting a valid one failed.
    if (m_surface->Image().isNull()) SetStatus(image.isNull() ? InvalidParameter : OutOfMemory);
}

std::unique_ptr<Bitmap> Bitmap::FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement) {
    return std::make_unique<Bitmap>(filename, useEmbeddedColorManagement);
}

std::unique_ptr<Bitmap> Bitmap::FromFileWithLimits(const wchar_t* filename, const PictureLimits& limits,
                                                   BOOL useEmbeddedColorManagement) {
    DecodedPicture picture = DecodeFile(filename, limits, useEmbeddedColorManagement != 0);
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(picture.image), PixelFormat32bppARGB, picture.status));
}

std::unique_ptr<Bitmap> Bitmap::FromMemory(const void* data, std::size_t size, BOOL useEmbeddedColorManagement,
                                           const PictureLimits& limits) {
    DecodedPicture picture{{}, InvalidParameter};
    // Null, empty or oversized data skips the decoder and keeps the InvalidParameter set above.
    if (data != nullptr && size > 0 && size <= std::size_t(std::numeric_limits<int>::max())) {
        // Read in place: the decoder copies what it keeps into the image.
        QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
        // The buffer reads the caller's memory directly, so that must stay valid until
        // DecodePicture returns.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        picture = DecodePicture(buffer, limits, useEmbeddedColorManagement != 0);
    }
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(picture.image), PixelFormat32bppARGB, picture.status));
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
    const QImage& image = m_surface->Image();
    if (color == nullptr || !image.valid(x, y)) return SetStatus(InvalidParameter);
    const QRgb premultiplied = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    // Undoing the premultiplication can lose a little: red 200 at alpha 128 is stored as 100 and
    // reads back as 199.
    color->SetValue(qUnpremultiply(premultiplied));
    return SetStatus(Ok);
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    QImage& image = m_surface->Image();
    if (!image.valid(x, y)) return SetStatus(InvalidParameter);
    // While a Graphics is using the surface, writes are refused with ObjectBusy, so destroy it
    // before setting pixels.
    if (m_surface->InUse()) return SetStatus(ObjectBusy);   // the painter owns the pixels now
    ARGB argb = color.GetValue();
    // A bitmap without alpha ignores the given alpha. It must be forced before premultiplying, or
    // the colour would be darkened by it.
    if (IsOpaqueFormat(m_format)) argb |= 0xFF000000u;
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qPremultiply(argb);
    return SetStatus(Ok);
}

// Copies the pixels, so the clone is independent of this bitmap. On failure it returns a bitmap
// with a null image, and the status is set on both objects.
std::unique_ptr<Bitmap> Bitmap::Clone(const Rect& rect, PixelFormat format) const {
    const QImage& image = m_surface->Image();
    const QRect part(rect.X, rect.Y, rect.Width, rect.Height);
    // The part must lie wholly inside and is not trimmed: on an image 100 wide, x = 90 with width
    // 20 is refused.
    if (image.isNull() || rect.IsEmptyArea() || !image.rect().contains(part) || !IsKnownFormat(format)) {
        SetStatus(InvalidParameter);
        return std::unique_ptr<Bitmap>(new Bitmap(QImage(), format, InvalidParameter));
    }
    QImage copy = part == image.rect() ? image.copy() : image.copy(part);
    if (copy.isNull()) {
        SetStatus(OutOfMemory);
        return std::unique_ptr<Bitmap>(new Bitmap(QImage(), format, OutOfMemory));
    }
    if (IsOpaqueFormat(format) && !IsOpaqueFormat(m_format)) {
        // Dropping alpha keeps the colour channels as they are, as the 24-bit formats do.
        for (int y = 0; y < copy.height(); ++y) {
            // Alpha is undone before it is set to full: a stored red of 100 at alpha 128 becomes
            // 199, where setting alpha alone would leave the darker 100.
            QRgb* row = reinterpret_cast<QRgb*>(copy.scanLine(y));
            for (int x = 0; x < copy.width(); ++x) row[x] = qUnpremultiply(row[x]) | 0xFF000000u;
        }
    }
    SetStatus(Ok);
    return std::unique_ptr<Bitmap>(new Bitmap(std::move(copy), format, Ok));
}

std::unique_ptr<Bitmap> Bitmap::Clone() const {
    // A null image gives an empty rectangle here, so its clone fails with InvalidParameter.
    return Clone(Rect(0, 0, INT(GetWidth()), INT(GetHeight())), m_format);
}

// Puts the image over a solid background and hands the caller a new GdiBitmap. The output is set
// to null before the other checks, so it is null after any later failure.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* bitmap) const {
    if (bitmap == nullptr) return SetStatus(InvalidParameter);
    *bitmap = nullptr;
    const QImage& image = m_surface->Image();
    if (image.isNull()) return SetStatus(InvalidParameter);
    QImage composed = MakeArgbImage(image.width(), image.height());
    if (composed.isNull()) return SetStatus(OutOfMemory);
    // The background's own alpha is overridden, so the result is opaque wherever the image is
    // transparent.
    composed.fill(QColor::fromRgba(background.GetValue() | 0xFF000000u));
    {
        // The inner scope ends the painter before the image it paints on is moved away.
        QPainter painter(&composed);
        painter.drawImage(0, 0, image);
    }
    *bitmap = new GdiBitmap(std::move(composed));
    return SetStatus(Ok);
}

}  // namespace kvgdi
