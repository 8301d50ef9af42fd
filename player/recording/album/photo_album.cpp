/*
 * Turns a set of chosen pictures into an album: each picture is drawn centred on a background and
 * saved as a bitmap, and a text listing those bitmaps between two marker lines becomes the album's
 * content. CheckAlbumName comes first, since the name goes into both the album's path and each
 * composed picture's path. ComposedPicturePath then names an output, ComposeAlbumPhoto fills it,
 * and PhotoAlbumText takes the finished paths in order. LoadBitmapBits goes the other way, reading
 * the raw pixels of a 24-bit bitmap of one fixed size back into memory.
 */
#include "recording/photo_album.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <filesystem>

#include "karvo/outside_file.h"
#include "karvo/text_codec.h"
#include "kvgdi/graphics.h"
#include "kvgdi/image.h"

namespace {

// The 14-byte file header plus the 40-byte info header of a BMP, the least a file needs before its
// fields are read.
constexpr std::size_t kBitmapHeaderBytes = 54;

// Reads four bytes lowest first, so 36 00 00 00 gives 54. The step through unsigned char keeps
// bytes of 0x80 and above from being sign-extended into the higher ones. The caller must make sure
// that at + 4 lies within the string.
uint32_t Le32(const std::string& bytes, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}
uint16_t Le16(const std::string& bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// A composed picture keeps (the start of) its source's file name, within the length the
// file system takes for a name.
constexpr std::size_t kSourceNameKept = 48;

// Accepts both slash kinds and cuts by wide characters, not bytes. A long name may lose its
// extension here, which does no harm because ComposedPicturePath appends its own ending.
std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return name.substr(0, kSourceNameKept);
}

}  // namespace

// Only a width of exactly 640 picks the VGA picture. The given size is what the black canvas gets
// if that picture can't be loaded.
RecordBackground::RecordBackground(int videoWidth, int videoHeight, const std::wstring& programFolder)
    : path(programFolder + (videoWidth == 640 ? L"/Picture/Record/bkofphoto_VGA.jpg" : L"/Picture/Record/bkofphoto.jpg")),
      width(videoWidth),
      height(videoHeight) {}

// Writes the loaded background's real size back into background, so the caller's object changes.
// The result reports the save alone: a photo that fails to decode still yields a bitmap of the
// bare background and true.
bool ComposeAlbumPhoto(RecordBackground& background, const std::wstring& picturePath, const std::wstring& outputPath) {
    std::unique_ptr<kvgdi::Bitmap> canvas = kvgdi::Bitmap::FromFileWithLimits(background.path.c_str(), kvgdi::PictureLimits{});
    if (canvas->GetLastStatus() == kvgdi::Ok) {
        background.width = static_cast<int>(canvas->GetWidth());
        background.height = static_cast<int>(canvas->GetHeight());
    } else {
        // Without the background picture the photos stand on black.
        canvas = std::make_unique<kvgdi::Bitmap>(background.width, background.height, kvgdi::PixelFormat24bppRGB);
    }
    const int bw = background.width;
    const int bh = background.height;
    int w = 0;
    int h = 0;
    // Fitted into the background, smaller ones kept at their size; decoded at the size
    // they are drawn at.
    const auto fit = [&](kvgdi::Size declared) {
        // For a 640x480 background, a 1280x720 photo has sx 0.5 and sy 0.67; the smaller one wins,
        // giving 640x360, drawn at (0, 60). A 320x240 photo keeps its size and goes to (160, 120).
        // The floor of 1 keeps a very thin photo from shrinking to nothing.
        const float sy = static_cast<float>(bh) / static_cast<float>(declared.Height);
        const float sx = static_cast<float>(bw) / static_cast<float>(declared.Width);
        w = declared.Width;
        h = declared.Height;
        if (sx < 1.0f || sy < 1.0f) {
            const float s = std::min(sx, sy);
            w = std::max(1, static_cast<int>(static_cast<float>(declared.Width) * s));
            h = std::max(1, static_cast<int>(static_cast<float>(declared.Height) * s));
        }
        return kvgdi::Size(w, h);
    };
    const std::unique_ptr<kvgdi::Bitmap> photo = kvgdi::Bitmap::FromFileAtSize(picturePath.c_str(), kvgdi::PictureLimits{}, fit);
    if (photo->GetLastStatus() == kvgdi::Ok) {
        kvgdi::Graphics graphics(canvas.get());
        graphics.SetInterpolationMode(kvgdi::InterpolationModeHighQualityBicubic);
        const bool larger = w > bw || h > bh;
        graphics.DrawImage(photo.get(), larger ? 0 : (bw - w) / 2, larger ? 0 : (bh - h) / 2, w, h);
    }
    return canvas->Save(outputPath.c_str(), kvgdi::FindImageEncoder(L"image/bmp")) == kvgdi::Ok;
}

// On success the caller owns the array and frees it with delete[]; on failure *buffer is null. The
// pixels are copied as they stand in the file, with no reordering of rows or channels.
bool LoadBitmapBits(const std::wstring& path, unsigned char** buffer) {
    if (buffer == nullptr) return false;
    *buffer = nullptr;
    // Allows 4096 bytes beyond the smallest header and the pixels, for files whose pixel data
    // starts later than byte 54.
    constexpr std::size_t kCap = kBitmapHeaderBytes + 4096 + recording::kAlbumPictureBytes;
    const std::optional<std::string> bytes = karvo::ReadOutsideFile(karvo::WideToUtf8(path), kCap);
    if (!bytes || bytes->size() < kBitmapHeaderBytes || bytes->compare(0, 2, "BM") != 0) return false;
    const uint32_t bitsOffset = Le32(*bytes, 10);
    // Requires an info header of at least 40 bytes, the exact album size, one plane, 24 bits per
    // pixel and no compression. The size check above has already put these offsets within the
    // data.
    const bool described = Le32(*bytes, 14) >= 40 && static_cast<int32_t>(Le32(*bytes, 18)) == recording::kAlbumPictureWidth &&
                           static_cast<int32_t>(Le32(*bytes, 22)) == recording::kAlbumPictureHeight &&
                           Le16(*bytes, 26) == 1 && Le16(*bytes, 28) == 24 && Le32(*bytes, 30) == 0;
    // The offset is compared with the file size before the subtraction, which is unsigned and
    // would otherwise wrap to a huge number.
    if (!described || bitsOffset < kBitmapHeaderBytes || bitsOffset > bytes->size() ||
        bytes->size() - bitsOffset < recording::kAlbumPictureBytes) {
        return false;
    }
    auto* bits = new unsigned char[recording::kAlbumPictureBytes];
    std::copy_n(bytes->data() + bitsOffset, recording::kAlbumPictureBytes, bits);
    *buffer = bits;
    return true;
}

namespace recording {

std::wstring PhotoAlbumPath(const std::wstring& programFolder, const std::wstring& albumName) {
    return programFolder + kPhotoAlbumFolder + albumName + kPhotoAlbumExtension;
}

// Lines end in CR LF and paths are UTF-8. An empty list gives just the two marker lines.
std::string PhotoAlbumText(const std::vector<std::wstring>& composedPictures) {
    std::string text = "PHOTO_LEFT\r\n";
    for (const std::wstring& picture : composedPictures) text += karvo::WideToUtf8(picture) + "\r\n";
    text += "PHOTO_RIGHT\r\n";
    return text;
}

AlbumNameCheck CheckAlbumName(const std::wstring& name, const std::wstring& programFolder,
                              const std::vector<std::wstring>& knownNames) {
    if (name.empty()) return AlbumNameCheck::Empty;
    if (name == L"." || name == L".." || name.find_first_of(L"/\\") != std::wstring::npos) return AlbumNameCheck::NotAFileName;
    // Control characters are refused along with slashes; a line break in the name would reach the
    // composed paths and split a line of PhotoAlbumText.
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7F) return AlbumNameCheck::NotAFileName;
    for (const std::wstring& known : knownNames)
        if (known == name) return AlbumNameCheck::Taken;
    struct stat info {};
    // lstat doesn't follow links, so even a link whose target is gone makes the name count as
    // taken.
    if (::lstat(karvo::WideToUtf8(PhotoAlbumPath(programFolder, name)).c_str(), &info) == 0) return AlbumNameCheck::Taken;
    return AlbumNameCheck::Ok;
}

// The position, counted from 0, is written from 1, so album "Trip" with "sea.jpg" first gives
// "/Temp/Trip_01_sea.jpgtmp.bmp" below the program folder. The number keeps apart two pictures
// with the same file name from different folders.
std::wstring ComposedPicturePath(const std::wstring& programFolder, const std::wstring& albumName, std::size_t position,
                                 const std::wstring& picturePath) {
    wchar_t index[16];
    std::swprintf(index, 16, L"%02zu", position + 1);
    return programFolder + L"/Temp/" + albumName + L"_" + index + L"_" + FileNameOf(picturePath) + L"tmp.bmp";
}

}  // namespace recording
