/*
 * Lists and deletes photo albums, which are files in one folder. Callers work with names that lack
 * the extension, so DeletePhotoAlbum searches the folder again to turn a name back into its file.
 * A folder that cannot be opened gives an empty list or false.
 */
#include "selection/background/photo_albums.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "karvo/text_codec.h"
#include "kvcom/plugin_module.h"
#include "player/karvona_player_app.h"
#include "player/photo_album_folder.h"
#include "uikit/kit_utilities.h"

namespace selection {

namespace {

constexpr std::size_t kExtensionLength = 5;   // ".kvpt"

bool EndsWithAlbumExtension(const std::wstring& name) {
    // The equal case turns away a file named by the extension alone, so a listed name is never
    // empty.
    if (name.size() <= kExtensionLength) return false;
    const std::wstring tail = name.substr(name.size() - kExtensionLength);
    return std::equal(tail.begin(), tail.end(), std::wstring(kPhotoAlbumExtension).begin(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

}  // namespace

std::wstring PhotoAlbumFolder() { return GetExeFolder() + kPhotoAlbumFolder; }

std::vector<std::wstring> ListPhotoAlbums(std::size_t limit) {
    std::vector<std::wstring> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(karvo::WideToUtf8(PhotoAlbumFolder()), error);
    if (error) return names;
    for (const std::filesystem::directory_entry& entry : entries) {
        // A link is not followed: the album maker writes plain files.
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const std::wstring name = karvo::Utf8ToWide(entry.path().filename().string());
        if (EndsWithAlbumExtension(name)) names.push_back(name.substr(0, name.size() - kExtensionLength));
    }
    // The directory's own order changes between runs; the member's list does not.
    std::sort(names.begin(), names.end());
    // Cutting after the sort keeps the first names in order: c, a, b with a limit of 2 gives a, b.
    if (names.size() > limit) names.resize(limit);
    return names;
}

// True means that a file was really removed; the settings page drops its row on that result alone.
bool DeletePhotoAlbum(const std::wstring& name) {
    if (!kvcom::IsPlainFileName(karvo::WideToUtf8(name))) return false;
    // The listing matched the extension in any case: delete the file it listed.
    std::error_code error;
    std::filesystem::directory_iterator entries(karvo::WideToUtf8(PhotoAlbumFolder()), error);
    if (error) return false;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::wstring file = karvo::Utf8ToWide(entry.path().filename().string());
        // The name must match exactly and just the extension may differ in case: Trip finds
        // Trip.KVPT but not trip.kvpt. The length test keeps out longer names such as Trip2.kvpt.
        if (file.size() != name.size() + kExtensionLength || file.compare(0, name.size(), name) != 0 ||
            !EndsWithAlbumExtension(file))
            continue;
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        return std::filesystem::remove(entry.path(), error) && !error;
    }
    return false;
}

}  // namespace selection
