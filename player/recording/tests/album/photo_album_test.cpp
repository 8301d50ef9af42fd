// The photo album's files: pictures composed onto the record background, read back as the
// slide show borrows them (only the maker's own BMP shape), the album file's bytes, and
// the names an album may take.
#include "recording/photo_album.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& path) { return karvo::Utf8ToWide(path); }

// The folder of the path has to exist, since QImage::save creates none. A failed ASSERT leaves
// this helper but not the test that called it.
void WritePicture(const std::string& path, int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// The rectangle of the composed picture's pixels that are not the background's colour.
QRect PhotoArea(const QImage& composed, QColor background) {
    // Starts as a null rectangle, which uniting ignores, so the result is the bounding box of the
    // differing pixels. If none differ it stays null and equals the QRect() of the unreadable
    // case.
    QRect area;
    for (int y = 0; y < composed.height(); ++y)
        for (int x = 0; x < composed.width(); ++x) {
            const QColor pixel = composed.pixelColor(x, y);
            // The channel differences are summed, and the limit of 60 leaves room for the small
            // colour shifts of a background stored as JPEG. The photo's colour is far beyond it:
            // against the grey of 90 it gives 160 + 160 + 50 = 370.
            if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                    std::abs(pixel.blue() - background.blue()) > 60)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

// Composes one plain-coloured picture per case and finds where it landed by colour, then checks
// that LoadBitmapBits accepts the written file and returns its rows bottom-up.
TEST(ComposeAlbumPhoto, FitsLargePicturesCentresSmallOnesAndStandsOnBlackWithoutABackground) {
    struct Case {
        const char* name;
        bool background;   // a grey 640 x 480 background picture, else none
        int width, height;
        bool readable;
        QRect area;        // where the photo lands; empty: the bare background
    };
    // The scale is the smaller of 640 / width and 480 / height, but at most 1. For 600 x 960 that
    // is 0.5, so 300 x 480 with (640 - 300) / 2 = 170 at the left; for 1280 x 240 it is 0.5 again,
    // so 640 x 120 with (480 - 120) / 2 = 180 above. The 320 x 240 picture could be doubled but
    // keeps its size.
    const Case cases[] = {
        {"1024 x 768: scale 0.625, the whole picture", true, 1024, 768, true, QRect(0, 0, 640, 480)},
        {"320 x 240: unscaled, centred", true, 320, 240, true, QRect(160, 120, 320, 240)},
        {"a tall one fitted by its height", true, 600, 960, true, QRect(170, 0, 300, 480)},
        {"a wide one fitted by its width", true, 1280, 240, true, QRect(0, 180, 640, 120)},
        {"no background: on black", false, 320, 240, true, QRect(160, 120, 320, 240)},
        {"an unreadable picture: the bare background", true, 0, 0, false, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, so that the background picture of one case cannot turn up in the
        // case that has none.
        TempFolder program;
        const QColor grey(90, 90, 90);
        if (c.background) {
            fs::create_directories(program.Path() / "Picture" / "Record");
            WritePicture(program.File("Picture/Record/bkofphoto_VGA.jpg"), 640, 480, grey);
        }
        const std::string picture = program.File("photo.png");
        if (c.readable) {
            WritePicture(picture, c.width, c.height, QColor(250, 250, 40));
        } else {
            // Composing still has to succeed with this file: the result is then the background
            // alone.
            std::ofstream(picture) << "not a picture";
        }
        // Created after the background file is written, because it is given the folder that file
        // lies in.
        RecordBackground background(640, 480, Wide(program.Path().string()));
        ASSERT_TRUE(ComposeAlbumPhoto(background, Wide(picture), Wide(program.File("out.bmp"))));
        EXPECT_EQ(background.width, 640);
        EXPECT_EQ(background.height, 480);

        const QImage composed(QString::fromStdString(program.File("out.bmp")));
        ASSERT_EQ(composed.size(), QSize(640, 480));
        const QColor ground = c.background ? grey : QColor(0, 0, 0);
        EXPECT_EQ(PhotoArea(composed, ground), c.area);
        // What the slide show borrows is the file's bottom-up rows.
        unsigned char* bits = nullptr;
        ASSERT_TRUE(LoadBitmapBits(Wide(program.File("out.bmp")), &bits));
        const QRgb topLeft = composed.pixel(0, 0);
        // A row is 640 * 3 = 1920 bytes, a multiple of four, so BMP adds no padding and the last
        // row starts at 479 * 1920 = 919680. Pixels are stored blue, green, red.
        const unsigned char* topRow = bits + 479u * 640u * 3u;   // bottom-up: the last row
        EXPECT_EQ(topRow[0], qBlue(topLeft));
        EXPECT_EQ(topRow[1], qGreen(topLeft));
        EXPECT_EQ(topRow[2], qRed(topLeft));
        // The loader hands over an array that the caller frees with delete[].
        delete[] bits;
    }
}

// A 54-byte-header BMP with its fields as given and the bytes of bits that follow.
std::string Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, size_t pixelBytes,
                uint32_t declaredSize, uint32_t offset = 54, const char* magic = "BM") {
    // The 54 bytes are the 14-byte file header and the 40-byte info header; fields not set below
    // stay zero.
    std::string file(54, '\0');
    // memcpy because offsets such as 2 are not aligned for the type. It writes in the machine's
    // byte order, which matches BMP only on a little-endian one.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    std::memcpy(&file[0], magic, 2);
    put32(2, declaredSize);
    put32(10, offset);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // The cast keeps the bits of a negative height, which marks a top-down BMP: -480 is stored as
    // 0xFFFFFE20.
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, bits);
    put32(30, compression);
    file.append(pixelBytes, '\x7F');
    return file;
}

TEST(LoadBitmapBits, TakesOnlyTheMakersOwnShapeWhateverTheHeaderClaims) {
    constexpr size_t kBits = 640u * 480u * 3u;
    struct Case {
        const char* name;
        std::string bytes;
        bool taken;
    };
    // Each refused case keeps the rest of the file plausible, so that one field decides. The
    // 32-bit file has its full 1228800 pixel bytes, and the 320 x 240 one has more than it needs.
    // The odd size fields are accepted because the bytes really present count, not the declared
    // number.
    const Case cases[] = {
        {"the maker's shape", Bmp(640, 480, 24, 0, kBits, 54 + kBits), true},
        {"a size field far beyond the file", Bmp(640, 480, 24, 0, kBits, 0xFFFFFFF0u), true},
        {"a size field of nothing", Bmp(640, 480, 24, 0, kBits, 0), true},
        {"one byte of bits short", Bmp(640, 480, 24, 0, kBits - 1, 54 + kBits), false},
        {"headers only", Bmp(640, 480, 24, 0, 0, 54 + kBits), false},
        {"cut inside the header", Bmp(640, 480, 24, 0, 0, 54).substr(0, 30), false},
        {"empty", "", false},
        {"not BM", Bmp(640, 480, 24, 0, kBits, 54 + kBits, 54, "MB"), false},
        {"top-down", Bmp(640, -480, 24, 0, kBits, 54 + kBits), false},
        {"32 bits", Bmp(640, 480, 32, 0, kBits * 4 / 3, 54 + kBits * 4 / 3), false},
        {"compressed", Bmp(640, 480, 24, 1, kBits, 54 + kBits), false},
        {"another size", Bmp(320, 240, 24, 0, kBits, 54 + kBits), false},
        {"bits said to start past the end", Bmp(640, 480, 24, 0, kBits, 54 + kBits, 0x7FFFFFFF), false},
        {"bits said to start inside the header", Bmp(640, 480, 24, 0, kBits, 54 + kBits, 2), false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is loaded.
        std::ofstream(folder.File("p.bmp"), std::ios::binary | std::ios::trunc) << c.bytes;
        // Starts as a non-null marker that is never dereferenced, so the check for null below
        // proves that a refusal resets the pointer.
        unsigned char* bits = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(LoadBitmapBits(Wide(folder.File("p.bmp")), &bits), c.taken);
        if (c.taken) {
            ASSERT_NE(bits, nullptr);
            EXPECT_EQ(bits[0], 0x7F);
            // The last byte is checked too, so that a block filled just at its start would not
            // pass.
            EXPECT_EQ(bits[kBits - 1], 0x7F);
            delete[] bits;
        } else {
            EXPECT_EQ(bits, nullptr);
        }
    }
    unsigned char* bits = nullptr;
    EXPECT_FALSE(LoadBitmapBits(Wide(folder.File("missing.bmp")), &bits));
    EXPECT_FALSE(LoadBitmapBits(Wide(folder.Path().string()), &bits)) << "a folder";
    // Reading this device never reaches an end, so a loader that read until end of file would hang
    // here.
    EXPECT_FALSE(LoadBitmapBits(L"/dev/zero", &bits)) << "a device";
    EXPECT_EQ(bits, nullptr);
}

TEST(PhotoAlbumFile, ListsTheComposedPicturesAsUtf8LinesEndingInCrLf) {
    // The UTF-8 bytes of the album name are spelled out in hex, and the underscore after them ends
    // the last escape. The space in the second name stays as it is, without quoting.
    EXPECT_EQ(recording::PhotoAlbumText({L"/p/Temp/家_01_a.jpgtmp.bmp", L"/p/Temp/家_02_b c.pngtmp.bmp"}),
              "PHOTO_LEFT\r\n/p/Temp/\xE5\xAE\xB6_01_a.jpgtmp.bmp\r\n/p/Temp/\xE5\xAE\xB6_02_b c.pngtmp.bmp\r\nPHOTO_RIGHT\r\n");
    // An empty list still gives both marker lines.
    EXPECT_EQ(recording::PhotoAlbumText({}), "PHOTO_LEFT\r\nPHOTO_RIGHT\r\n");
    EXPECT_EQ(recording::PhotoAlbumPath(L"/p", L"旅行"), L"/p/Record/photoslider/旅行.kvpt");
}

TEST(PhotoAlbumFile, ComposedPicturesAreNamedByAlbumAndPosition) {
    using recording::ComposedPicturePath;
    // Two chosen pictures of one file name, and the same picture in two albums, stay apart.
    const std::wstring first = ComposedPicturePath(L"/p", L"夏天", 0, L"/home/a/IMG_1.jpg");
    // The position is counted from 0 but written from 1 in two digits, so this name has "_02_"
    // where the first has "_01_". The folders of the source do not enter the name.
    const std::wstring second = ComposedPicturePath(L"/p", L"夏天", 1, L"/media/b/IMG_1.jpg");
    const std::wstring other = ComposedPicturePath(L"/p", L"冬天", 0, L"/home/a/IMG_1.jpg");
    EXPECT_EQ(first, L"/p/Temp/夏天_01_IMG_1.jpgtmp.bmp");
    EXPECT_NE(first, second);
    EXPECT_NE(first, other);
    // A source name of any length keeps the composed name within a file name's bounds.
    const std::wstring longName = ComposedPicturePath(L"/p", L"夏天", 9, L"/x/" + std::wstring(300, L'长') + L".jpg");
    // The size is in UTF-8 bytes, three for each of the 300 characters, so the unshortened name
    // would have over 900.
    EXPECT_LT(fs::path(karvo::WideToUtf8(longName)).filename().string().size(), 255u);
}

TEST(PhotoAlbumName, IsAPlainFileNameOfNoAlbumThatExists) {
    using recording::AlbumNameCheck;
    TempFolder program;
    fs::create_directories(program.Path() / "Record" / "photoslider");
    std::ofstream(program.File("Record/photoslider/旧的.kvpt")) << "PHOTO_LEFT\r\nPHOTO_RIGHT\r\n";
    // A check that follows links would find nothing here and call the name free, so the link
    // itself has to be looked at.
    fs::create_symlink("/nowhere", program.Path() / "Record" / "photoslider" / "dangling.kvpt");
    // Spaces and inner dots are allowed. A backslash is refused like a slash, although Linux
    // permits it in file names.
    const struct {
        const wchar_t* name;
        AlbumNameCheck check;
    } cases[] = {
        {L"旅行", AlbumNameCheck::Ok},
        {L"a b.c", AlbumNameCheck::Ok},
        {L"", AlbumNameCheck::Empty},
        {L"a/b", AlbumNameCheck::NotAFileName},
        {L"..\\x", AlbumNameCheck::NotAFileName},
        {L"..", AlbumNameCheck::NotAFileName},
        {L".", AlbumNameCheck::NotAFileName},
        {L"a\nb", AlbumNameCheck::NotAFileName},
        {L"旧的", AlbumNameCheck::Taken},           // its file exists
        {L"dangling", AlbumNameCheck::Taken},       // a link in its place, even to nothing
        {L"设置页", AlbumNameCheck::Taken},         // the settings page shows it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(karvo::WideToUtf8(c.name));
        // The list holds names that count as taken even though no album file of that name is in
        // the folder.
        EXPECT_EQ(recording::CheckAlbumName(c.name, Wide(program.Path().string()), {L"设置页"}), c.check);
    }
}

}  // namespace
