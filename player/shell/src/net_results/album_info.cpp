/*
 * Turns an upload into the album record that is announced to the service. FillAlbumInfo() copies
 * the texts, writes the numbers as decimal text and measures the recording's file at the moment of
 * the call, so the file must still be in place then. No failure is reported: a file that cannot be
 * opened simply gives the size 0.
 */
#include "player/album_info.h"

#include <fstream>

#include "karvo/text_codec.h"

namespace player {

namespace {

constexpr const wchar_t* kPlayerClientType = L"6";
// Sent for all three volume fields of each record, whatever the upload holds.
constexpr const wchar_t* kUnchangedVolume = L"0";

// The length of the file as opened for reading at its end.
std::wstring FileKilobytes(const std::wstring& path) {
    std::ifstream file(karvo::WideToUtf8(path), std::ios::binary | std::ios::ate);
    if (!file) return L"0";
    const std::streamoff bytes = file.tellg();
    // Whole kilobytes, rounded down: 2500 bytes give 2 and 1023 bytes give 0. A failed tellg()
    // gives -1, which is also sent as 0.
    return bytes < 0 ? L"0" : std::to_wstring(bytes / 1024);
}

}  // namespace

// The song name fills both SNAME and UPLOADSNAME, so the two always agree.
void FillAlbumInfo(const AlbumUpload& upload, KPS_AlbumInfo& info) {
    info.Set(KPS_AlbumInfo::SONGCODE, upload.songId);
    info.Set(KPS_AlbumInfo::SNAME, upload.songName);
    info.Set(KPS_AlbumInfo::STYPE, std::to_wstring(upload.recMode));
    info.Set(KPS_AlbumInfo::UPLOADSNAME, upload.songName);
    info.Set(KPS_AlbumInfo::SONGURL, upload.uploadUrl);
    info.Set(KPS_AlbumInfo::PINYIN, upload.pinyin);
    info.Set(KPS_AlbumInfo::PLAYTIMELENGTH, std::to_wstring(upload.totalRecSeconds));
    info.Set(KPS_AlbumInfo::SIZE, FileKilobytes(upload.filePath));
    info.Set(KPS_AlbumInfo::GENERALSCORE, std::to_wstring(upload.weightedScore));
    info.Set(KPS_AlbumInfo::FEELINGSCORE, std::to_wstring(upload.feelingScore));
    info.Set(KPS_AlbumInfo::PITCHSCORE, std::to_wstring(upload.pitchScore));
    info.Set(KPS_AlbumInfo::RHYTHMSCORE, std::to_wstring(upload.rhythmScore));
    info.Set(KPS_AlbumInfo::TERMINER, kPlayerClientType);
    info.Set(KPS_AlbumInfo::ALBUMTIME, upload.recordTimeText);
    info.Set(KPS_AlbumInfo::MASTERVOL, kUnchangedVolume);
    info.Set(KPS_AlbumInfo::MUSICVOL, kUnchangedVolume);
    info.Set(KPS_AlbumInfo::SYNCADJUSTVOL, kUnchangedVolume);
    info.Set(KPS_AlbumInfo::UPID, std::to_wstring(upload.uploadId));
}

}  // namespace player
