// Where the member's photo albums live: "<album name>.kvpt" files in this folder of the
// program folder. The album maker writes them, the background settings list them and the
// application reads the chosen one.
#pragma once

inline constexpr const wchar_t* kPhotoAlbumFolder = L"/Record/photoslider/";
inline constexpr const wchar_t* kPhotoAlbumExtension = L".kvpt";
