// Images and bitmaps: decoded from files or memory (BMP, PNG, JPEG, GIF, TIFF) with caps on
// their size before anything is allocated, made empty at a size, read and written pixel by
// pixel, and saved as PNG, BMP (24-bit) or JPEG. Each object keeps its last status.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "kvgdi/gdiplus_types.h"
#include "kvgdi/surface.h"

namespace kvgdi {

// Caps on a picture from outside (skin entries, downloaded pictures, photos), checked
// against the size in the file's header before its pixels are allocated.
struct PictureLimits {
    int maxSide = 16384;                       // pixels, either direction
    long long maxPixels = 50'000'000;          // a 50-megapixel photo: 200 MB decoded
};

// An encoder found by MIME type; Save takes it in place of an encoder class id.
struct ImageEncoder {
    const wchar_t* mimeType;   // "image/png", "image/bmp", "image/jpeg"
    const char* format;        // the Qt writer's format name
};
const ImageEncoder* FindImageEncoder(const wchar_t* mimeType);

class Image {
public:
    // Decodes a file at once; the file is not held open afterwards. useEmbeddedColorManagement
    // converts pictures with a colour profile to sRGB.
    explicit Image(const wchar_t* filename, BOOL useEmbeddedColorManagement = 0);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static std::unique_ptr<Image> FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement = 0);

    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const { return m_format; }

    // The status of the last operation; reading it resets it to Ok.
    Status GetLastStatus() const;

    // Writes the image with the encoder (PNG keeps alpha, BMP is written 24-bit). The file is
    // replaced only when the whole picture was written.
    Status Save(const wchar_t* filename, const ImageEncoder* encoder) const;

    // For the layers on Qt: the pixels (32-bit premultiplied, 96 dpi) and their painter.
    const QImage& GetQImage() const { return m_surface->Image(); }
    const std::shared_ptr<Surface>& GetSurface() const { return m_surface; }

protected:
    Image(QImage image, PixelFormat format, Status status);
    Status SetStatus(Status status) const { return m_lastStatus = status; }

    std::shared_ptr<Surface> m_surface;
    PixelFormat m_format = PixelFormat32bppARGB;
    mutable Status m_lastStatus = Ok;
};

class Bitmap : public Image {
public:
    // A new bitmap: transparent for the ARGB formats, opaque black for the RGB ones.
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    explicit Bitmap(const wchar_t* filename, BOOL useEmbeddedColorManagement = 0);
    // Takes a Qt image (shared until written); used by code that already holds one.
    explicit Bitmap(const QImage& image);

    static std::unique_ptr<Bitmap> FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement = 0);
    // In place of a memory stream: decodes the bytes at once; they are not kept.
    static std::unique_ptr<Bitmap> FromMemory(const void* data, std::size_t size,
                                              BOOL useEmbeddedColorManagement = 0,
                                              const PictureLimits& limits = {});
    static std::unique_ptr<Bitmap> FromFileWithLimits(const wchar_t* filename, const PictureLimits& limits,
                                                      BOOL useEmbeddedColorManagement = 0);
    // Decodes at a size chosen from the size the file declares (which the caps hold for):
    // a picture shown small is decoded small, and JPEG does that far faster than whole.
    static std::unique_ptr<Bitmap> FromFileAtSize(const wchar_t* filename, const PictureLimits& limits,
                                                  const std::function<Size(Size declared)>& chooseSize);

    // Pixels are stored premultiplied; GetPixel gives the colour back unpremultiplied.
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);

    // A copy of a part; null only when memory runs out (the copy's status says what failed).
    std::unique_ptr<Bitmap> Clone(const Rect& rect, PixelFormat format) const;
    std::unique_ptr<Bitmap> Clone() const;

    // A GDI bitmap of the picture composed over the background colour.
    Status GetHBITMAP(const Color& background, HBITMAP* bitmap) const;

private:
    Bitmap(QImage image, PixelFormat format, Status status) : Image(std::move(image), format, status) {}
};

}  // namespace kvgdi
