// Local song, history and album lists, each kept in a small XML file that the caller
// names. Every call opens, changes and saves the file; the object holds only the path.
#pragma once

#include <string>

#include "karvonet/export.h"

class KARVONET_API LocalSongList {
public:
    LocalSongList();
    LocalSongList(const LocalSongList& other);
    LocalSongList& operator=(const LocalSongList& other);
    ~LocalSongList();

    // -1 for an empty path (the old path stays), else 0. The file's folder must exist.
    int SetFileName(std::string path);

    // record: a SongRowRecord*. A list of exactly 50 songs drops its oldest first.
    // 0, or -1 without a path, record or a file that could be written.
    int AddOneSongInfoToFile(void* record);
    // As above, but 1 (file unchanged) when the song is listed already.
    int AddOneSongInfoToHistoryFile(void* record);
    // 0 when the first row of that song id was removed, else -1.
    int DelOneSongInfoFromFIle(std::wstring songId);
    // records: a std::vector<SongRowRecord>*, appended to newest first. -1 without a
    // path, a vector or a file; else 0.
    int GetAllSongInfoFromFIle(void* records);

    // record: an AlbumMicRecord*. 1 (file unchanged) when its MICID is listed already.
    int AddOneAlbumMicToFile(void* record);
    int DelOneAlbumMicFromFile(const std::wstring& micId);
    // records: a std::vector<AlbumMicRecord>*, appended to newest first.
    int GetAllAlbumMicFromFile(void* records);

private:
    std::string m_fileName;
};
