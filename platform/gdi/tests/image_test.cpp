/*
 * Decodes pictures from memory and from files, saves bitmaps, and checks the resulting statuses,
 * pixels and file bytes. Inputs are encoded at run time with Qt's writers, apart from a GIF kept
 * as bytes and a PNG built chunk by chunk so that its header can claim any size. A failed decode
 * still returns a Bitmap, with the reason in GetLastStatus. Reading that status resets it, so a
 * test that needs it twice must keep the first value.
 */
#include "kvgdi/image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <zlib.h>

#include "karvo/testing/fifo_reader.h"
#include "support/pixels.h"
#include "support/temp_dir.h"

using namespace kvgdi;
using kvgdi::test::TempDir;

namespace {

// 3 x 2 pixels: red at (0, 0), green elsewhere.
const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff,
                              0x00, 0x00, 0x00, 0xff, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c,
                              0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x44, 0x7e, 0x05,
                              0x00, 0x3b};

// The buffer writes straight into the local byte array. A format without a working writer is
// reported here by name, and the empty or partial bytes are still returned, so the caller's decode
// check fails as well.
QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// The single red pixel marks one corner, so a picture decoded upside down or mirrored shows up in
// the pixel checks.
QImage RedAtOriginOnGreen(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return image;
}

// A PNG whose header announces the given size and whose data is a few bytes of nothing.
QByteArray PngAnnouncing(std::uint32_t width, std::uint32_t height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // A PNG chunk is length, type, data and checksum, with big-endian numbers. The length counts
    // the data alone, while the checksum runs over type and data, which is why the two are joined
    // first. Correct checksums let a decoder get as far as the announced size instead of stopping
    // at a damaged header.
    auto chunk = [&](const char* type, const QByteArray& data) {
        char length[4];
        qToBigEndian(std::uint32_t(data.size()), length);
        png.append(length, 4);
        const QByteArray typed = QByteArray(type, 4) + data;
        png.append(typed);
        char crc[4];
        qToBigEndian(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))), crc);
        png.append(crc, 4);
    };
    // The 13 bytes are two 4-byte sizes and five single-byte fields; the three fields not set
    // below stay zero.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;   // bit depth
    header[9] = 6;   // RGBA
    chunk("IHDR", header);
    // The explicit length is needed because the data contains zero bytes, at which a plain C
    // string would end.
    chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", QByteArray());
    return png;
}

// Passes 0 for the colour management argument, so the pixels come back without profile conversion.
std::unique_ptr<Bitmap> Decode(const QByteArray& bytes, const PictureLimits& limits = {}) {
    return Bitmap::FromMemory(bytes.constData(), std::size_t(bytes.size()), 0, limits);
}

ARGB PixelOf(Bitmap& bitmap, int x, int y) {
    Color colour;
    EXPECT_EQ(bitmap.GetPixel(x, y, &colour), Ok);
    return colour.GetValue();
}

}  // namespace

TEST(ImageDecode, ReadsEveryPictureFormatTheSkinsAndPhotosUse) {
    const QImage source = RedAtOriginOnGreen(3, 2);
    struct Case { const char* name; QByteArray bytes; bool lossy; };
    const Case cases[] = {
        {"bmp", Encode(source, "bmp"), false},
        {"png", Encode(source, "png"), false},
        {"jpeg", Encode(RedAtOriginOnGreen(16, 16), "jpeg"), true},
        {"gif", QByteArray(reinterpret_cast<const char*>(kGif), sizeof kGif), false},
        {"tiff", Encode(source, "tiff"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = Decode(c.bytes);
        ASSERT_EQ(bitmap->GetLastStatus(), Ok);
        if (c.lossy) {
            EXPECT_EQ(bitmap->GetWidth(), 16u);
            // Lossy compression spreads the red corner into its surroundings, so the JPEG is
            // larger, is sampled far from that corner, and has to be clearly green rather than
            // exactly green.
            EXPECT_GT(qGreen(PixelOf(*bitmap, 12, 12)), 200);
            continue;
        }
        EXPECT_EQ(bitmap->GetWidth(), 3u);
        EXPECT_EQ(bitmap->GetHeight(), 2u);
        EXPECT_EQ(PixelOf(*bitmap, 0, 0), 0xFFFF0000u);
        EXPECT_EQ(PixelOf(*bitmap, 2, 1), 0xFF00FF00u);
        // Whatever layout the file had, the decoded picture ends up in the premultiplied 32-bit
        // format.
        EXPECT_EQ(bitmap->GetQImage().format(), QImage::Format_ARGB32_Premultiplied);
    }
}

TEST(ImageDecode, DamagedOrHostilePicturesFailWithAStatusAndNoPixels) {
    const QByteArray png = Encode(RedAtOriginOnGreen(64, 64), "png");
    QByteArray hugeBmp = Encode(RedAtOriginOnGreen(2, 2), "bmp");
    // The info header follows the 14-byte file header and has the width at its offset 4, so the
    // width is at 18 and the height at 22. The pixel data still belongs to a 2 x 2 picture.
    qToLittleEndian(std::int32_t(100000), hugeBmp.data() + 18);   // width in the info header
    qToLittleEndian(std::int32_t(100000), hugeBmp.data() + 22);
    // Ok stands for "any failure": the decoder itself finds the damage.
    struct Case { const char* name; QByteArray bytes; Status status; };
    // The PNG of 30000 x 30000 claims 900 million pixels but carries a few bytes, so it has to be
    // refused for its announced size. Cutting a PNG at 20 bytes keeps the signature, the first
    // chunk's length and type, and the width, but loses the height.
    const Case cases[] = {
        {"empty", QByteArray(), InvalidParameter},
        {"text", QByteArray("this is not a picture"), UnknownImageFormat},
        {"svg", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"), UnknownImageFormat},
        {"png announcing 30000 x 30000", PngAnnouncing(30000, 30000), OutOfMemory},
        {"png announcing 0 x 5", PngAnnouncing(0, 5), InvalidParameter},
        {"png cut in its header", png.left(20), Ok},
        {"png cut in its pixels", png.left(png.size() / 2), Ok},
        {"bmp announcing 100000 x 100000", hugeBmp, Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = Decode(c.bytes);
        // Kept in a variable because the status is compared twice and a second read would give Ok.
        const Status status = bitmap->GetLastStatus();
        EXPECT_NE(status, Ok);
        if (c.status != Ok) {
            EXPECT_EQ(status, c.status);
        }
        EXPECT_EQ(bitmap->GetLastStatus(), Ok);   // reading the status reset it
        // The reset clears the status, not the failure: the bitmap still has no size and refuses
        // pixel reads.
        EXPECT_EQ(bitmap->GetWidth(), 0u);
        Color colour;
        EXPECT_EQ(bitmap->GetPixel(0, 0, &colour), InvalidParameter);
    }

    PictureLimits small;
    small.maxSide = 32;
    EXPECT_EQ(Decode(png, small)->GetLastStatus(), OutOfMemory);
    small.maxSide = 64;
    // One row short: 64 * 63 = 4032 is below the picture's 4096 pixels, so it is refused. Both
    // limits are inclusive, as the last check passes with maxSide 64 and maxPixels exactly 4096.
    small.maxPixels = 64 * 63;
    EXPECT_EQ(Decode(png, small)->GetLastStatus(), OutOfMemory);
    small.maxPixels = 64 * 64;
    EXPECT_EQ(Decode(png, small)->GetLastStatus(), Ok);
}

TEST(ImageDecode, ColourManagementConvertsAnEmbeddedProfileToSrgbOnlyWhenAsked) {
    QImage wide(2, 1, QImage::Format_RGB32);
    wide.fill(qRgb(0, 200, 0));
    // Setting the colour space labels the picture without changing its numbers, so the unmanaged
    // decode must still return green 200, which is 0xC8.
    wide.setColorSpace(QColorSpace::DisplayP3);
    const QByteArray png = Encode(wide, "png");
    auto plain = Bitmap::FromMemory(png.constData(), std::size_t(png.size()), 0);
    auto managed = Bitmap::FromMemory(png.constData(), std::size_t(png.size()), 1);
    EXPECT_EQ(PixelOf(*plain, 0, 0), 0xFF00C800u);
    const ARGB converted = PixelOf(*managed, 0, 0);
    EXPECT_GT(qGreen(converted), 200);   // a P3 green lies outside sRGB: it comes out stronger
    EXPECT_EQ(managed->GetQImage().colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST(ImageFile, LoadsFromAFileAndTellsAMissingOneApart) {
    TempDir dir;
    QFile file(dir.QtPath("photo.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Encode(RedAtOriginOnGreen(5, 4), "png"));
    // Closing flushes the written bytes to disk before the picture is loaded by its path.
    file.close();

    Image image(dir.Path("photo.png").c_str());
    EXPECT_EQ(image.GetLastStatus(), Ok);
    EXPECT_EQ(image.GetWidth(), 5u);
    EXPECT_TRUE(QFile::remove(dir.QtPath("photo.png")));   // nothing holds the file open

    EXPECT_EQ(Bitmap::FromFile(dir.Path("missing.png").c_str())->GetLastStatus(), FileNotFound);
    EXPECT_EQ(Image::FromFile(nullptr)->GetLastStatus(), InvalidParameter);

    // A pipe in a picture's place is refused at once, not waited on.
    Status piped = Ok;
    // Opening a pipe for reading normally blocks until something opens it for writing, so a plain
    // open would hang here. The status starts as Ok so that a call that never ran can't pass the
    // check below.
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(dir.QtPath("pipe.png").toStdString(), [&] {
        piped = Bitmap::FromFile(dir.Path("pipe.png").c_str())->GetLastStatus();
    }));
    EXPECT_EQ(piped, AccessDenied);
}

TEST(ImageSave, PngKeepsAlphaAndBmpIsThe24BitBottomUpLayoutOfA54ByteHeader) {
    TempDir dir;
    Bitmap bitmap(3, 2);
    // One translucent pixel in the top row and two opaque ones at the ends of the bottom row; the
    // rest, such as (1, 0), stay fully transparent.
    bitmap.SetPixel(0, 0, Color(0x80FF0000));
    bitmap.SetPixel(2, 1, Color(0xFF0000FF));
    bitmap.SetPixel(0, 1, Color(0xFF102030));

    ASSERT_EQ(bitmap.Save(dir.Path("head.png").c_str(), FindImageEncoder(L"image/png")), Ok);
    auto png = Bitmap::FromFile(dir.Path("head.png").c_str());
    ASSERT_EQ(png->GetLastStatus(), Ok);
    EXPECT_EQ(PixelOf(*png, 0, 0), 0x80FF0000u);
    EXPECT_EQ(qAlpha(PixelOf(*png, 1, 0)), 0);

    ASSERT_EQ(bitmap.Save(dir.Path("photo.bmp").c_str(), FindImageEncoder(L"image/bmp")), Ok);
    QFile file(dir.QtPath("photo.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    const int rowBytes = 12;   // 3 pixels x 3 bytes, already a multiple of 4
    // A row holds 3 x 3 = 9 bytes of colour and is padded to 12, because BMP rows end on a
    // multiple of four. With headers of 14 and 40 bytes the file is 54 + 24 = 78 bytes long.
    ASSERT_EQ(bmp.size(), 54 + 2 * rowBytes);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(bmp.constData() + 2), std::uint32_t(bmp.size()));
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(bmp.constData() + 10), 54u);   // pixel bits right after the headers
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bmp.constData() + 22), 2);      // positive height: bottom-up
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(bmp.constData() + 28), 24);
    // First stored row is the picture's bottom row, each pixel as blue, green, red.
    EXPECT_EQ(bmp.mid(54, 3), QByteArray("\x30\x20\x10", 3));
    // Six bytes into the row is the third pixel, (2, 1), whose blue comes first.
    EXPECT_EQ(bmp.mid(54 + 6, 3), QByteArray("\xFF\x00\x00", 3));
}

TEST(ImageSave, AFailedSaveLeavesNoFileAndSaysWhy) {
    TempDir dir;
    Bitmap bitmap(2, 2);
    // Missing parent folders are not created; the save fails instead.
    EXPECT_EQ(bitmap.Save(dir.Path("no/such/folder/x.png").c_str(), FindImageEncoder(L"image/png")), Win32Error);
    EXPECT_EQ(bitmap.Save(dir.Path("x.png").c_str(), nullptr), InvalidParameter);
    // An unknown type yields a null encoder, which Save refuses as shown above, so a failed lookup
    // can be passed straight on.
    EXPECT_EQ(FindImageEncoder(L"image/x-unknown"), nullptr);
    EXPECT_FALSE(QFile::exists(dir.QtPath("x.png")));
    Bitmap failed(0, 0);
    EXPECT_EQ(failed.GetLastStatus(), InvalidParameter);
    // The status was already reset by the read above, so this refusal comes from the bitmap having
    // no picture, not from a remembered error.
    EXPECT_EQ(failed.Save(dir.Path("y.png").c_str(), FindImageEncoder(L"image/png")), InvalidParameter);
}

TEST(BitmapPixels, ClonesPartsAndRefusesWhatLiesOutside) {
    Bitmap bitmap(4, 4, PixelFormat24bppRGB);
    EXPECT_EQ(PixelOf(bitmap, 3, 3), 0xFF000000u);   // a 24-bit bitmap starts opaque black
    // The alpha of 0x40 is dropped and the colour is kept unscaled, so the pixel reads back as the
    // full 0xFF8000.
    bitmap.SetPixel(2, 1, Color(0x40FF8000));
    EXPECT_EQ(PixelOf(bitmap, 2, 1), 0xFFFF8000u);   // and stays opaque

    auto part = bitmap.Clone(Rect(1, 1, 2, 2), PixelFormat32bppARGB);
    ASSERT_EQ(part->GetLastStatus(), Ok);
    EXPECT_EQ(part->GetWidth(), 2u);
    // Pixel (1, 0) of the part is (2, 1) of the source, since the part starts at (1, 1).
    EXPECT_EQ(PixelOf(*part, 1, 0), 0xFFFF8000u);
    // The part would reach 3 + 2 = 5 in a bitmap 4 wide; it is refused as a whole rather than cut
    // to fit.
    EXPECT_EQ(bitmap.Clone(Rect(3, 3, 2, 2), PixelFormat32bppARGB)->GetLastStatus(), InvalidParameter);
    EXPECT_EQ(bitmap.SetPixel(4, 0, Color(0xFFFFFFFF)), InvalidParameter);
    // At 700,000 pixels the area is modest, so it is the side length that is refused.
    EXPECT_EQ(Bitmap(70000, 10).GetLastStatus(), OutOfMemory);
}
