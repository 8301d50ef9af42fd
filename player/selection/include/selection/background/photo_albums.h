// The member's photo albums as the background settings list them: the ".kvpt" files of
// the program folder's photo album folder.
#pragma once

#include <string>
#include <vector>

namespace selection {

// The folder of the albums, under the program folder.
std::wstring PhotoAlbumFolder();
// The album names (file names without ".kvpt"): regular files whose name ends in ".kvpt"
// in any case, by name, at most the first `limit`.
std::vector<std::wstring> ListPhotoAlbums(std::size_t limit);
// Deletes the album's file; only a plain file name (no folder part, not "." or "..") is
// used. False when nothing was deleted.
bool DeletePhotoAlbum(const std::wstring& name);

}  // namespace selection
