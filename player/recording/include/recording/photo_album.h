// Photo albums: the album file (".kvpt": "PHOTO_LEFT", the composed pictures as UTF-8 paths,
// "PHOTO_RIGHT", each line ending in CR LF), the album names the maker takes, the record
// background every chosen picture is composed onto, and the composed pictures read back
// as the 640 x 480 24-bit bottom-up buffers the slide show lends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "player/photo_album_folder.h"

// The picture the album's photos are composed onto, at the recording video's size.
struct RecordBackground {
    // The program folder's "Picture/Record/bkofphoto_VGA.jpg" for a width of 640, else
    // "Picture/Record/bkofphoto.jpg".
    RecordBackground(int videoWidth, int videoHeight, const std::wstring& programFolder);

    std::wstring path;
    int width = 0;
    int height = 0;
};

// Composes the picture, fitted and centred, onto the background (black when there is
// none; the bare background when the picture cannot be read) and saves a 24-bit BMP; the
// background's size becomes the record's. False when the BMP could not be written.
bool ComposeAlbumPhoto(RecordBackground& background, const std::wstring& picturePath, const std::wstring& outputPath);

// The pixel rows of a composed picture in a new buffer (freed with delete[]): only a
// "BM" file of 640 x 480, 24 bits, uncompressed and bottom-up, holding all 921,600 bytes.
bool LoadBitmapBits(const std::wstring& path, unsigned char** buffer);

namespace recording {

inline constexpr int kAlbumPictureWidth = 640;
inline constexpr int kAlbumPictureHeight = 480;
inline constexpr std::size_t kAlbumPictureBytes = 640u * 480u * 3u;
// What the name dialog's edit takes.
inline constexpr std::size_t kAlbumNameLimit = 8;

// The album file of a name in the program folder.
std::wstring PhotoAlbumPath(const std::wstring& programFolder, const std::wstring& albumName);

// The album file's bytes.
std::string PhotoAlbumText(const std::vector<std::wstring>& composedPictures);

enum class AlbumNameCheck { Ok, Empty, NotAFileName, Taken };
// An album name is a file name: no separators, control characters, "." or ".."; and no
// album of that name may exist (a file in the folder, or a name the caller knows).
AlbumNameCheck CheckAlbumName(const std::wstring& name, const std::wstring& programFolder,
                              const std::vector<std::wstring>& knownNames);

// Where the maker puts the album's picture at a position: the program folder's "Temp/",
// named by the album and the position, so that neither two pictures of one file name nor
// two albums share a composed picture.
std::wstring ComposedPicturePath(const std::wstring& programFolder, const std::wstring& albumName, std::size_t position,
                                 const std::wstring& picturePath);

}  // namespace recording
