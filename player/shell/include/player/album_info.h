// The announcement of a finished upload as an album of the member: the eighteen texts the
// main service reads through KPS_IAddAlbumInfo, filled from the recording being uploaded.
#pragma once

#include <array>
#include <string>

#include "karvonet/album_records.h"

namespace player {

// The recording of the upload queue that is being uploaded (UploadRecord), as the
// announcement reads it: a copy taken under the upload queue's lock.
struct AlbumUpload {
    std::wstring fileKey;
    std::wstring songId;
    std::wstring songName;
    std::wstring pinyin;
    int recMode = 0;
    std::wstring uploadUrl;
    int totalRecSeconds = 0;      // FiletotalRecTime
    std::wstring filePath;        // the music video that was uploaded
    std::wstring videoPath;       // empty for a record read back from the record list file
    int weightedScore = 0;
    int feelingScore = 0;         // ScoreOfGVolShape
    int pitchScore = 0;
    int rhythmScore = 0;          // ScoreOfBeatOn
    std::wstring recordTimeText;  // UploadRecord::GetRecordTimeText
    int uploadId = 0;             // FileuploadID
};

}  // namespace player

// Eighteen texts, empty until filled; getter n gives text n while the object lives.
class KPS_AlbumInfo : public KPS_IAddAlbumInfo {
public:
    enum Field {
        SONGCODE, SNAME, STYPE, UPLOADSNAME, SONGURL, PINYIN, PLAYTIMELENGTH, SIZE, GENERALSCORE, FEELINGSCORE,
        PITCHSCORE, RHYTHMSCORE, TERMINER, ALBUMTIME, MASTERVOL, MUSICVOL, SYNCADJUSTVOL, UPID, kFieldCount
    };

    KPS_AlbumInfo() = default;
    virtual ~KPS_AlbumInfo() = default;
    KPS_AlbumInfo(const KPS_AlbumInfo&) = delete;
    KPS_AlbumInfo& operator=(const KPS_AlbumInfo&) = delete;

    void Set(Field field, std::wstring text) { m_fields[field] = std::move(text); }
    const std::wstring& Get(Field field) const { return m_fields[field]; }

    const wchar_t* GetSongCode() override { return m_fields[SONGCODE].c_str(); }
    const wchar_t* GetSongName() override { return m_fields[SNAME].c_str(); }
    const wchar_t* GetSongType() override { return m_fields[STYPE].c_str(); }
    const wchar_t* GetUploadSongName() override { return m_fields[UPLOADSNAME].c_str(); }
    const wchar_t* GetSongUrl() override { return m_fields[SONGURL].c_str(); }
    const wchar_t* GetPinyin() override { return m_fields[PINYIN].c_str(); }
    const wchar_t* GetPlayTimeLength() override { return m_fields[PLAYTIMELENGTH].c_str(); }
    const wchar_t* GetSize() override { return m_fields[SIZE].c_str(); }
    const wchar_t* GetGeneralScore() override { return m_fields[GENERALSCORE].c_str(); }
    const wchar_t* GetFeelingScore() override { return m_fields[FEELINGSCORE].c_str(); }
    const wchar_t* GetPitchScore() override { return m_fields[PITCHSCORE].c_str(); }
    const wchar_t* GetRhythmScore() override { return m_fields[RHYTHMSCORE].c_str(); }
    const wchar_t* GetTerminer() override { return m_fields[TERMINER].c_str(); }
    const wchar_t* GetAlbumTime() override { return m_fields[ALBUMTIME].c_str(); }
    const wchar_t* GetMasterVol() override { return m_fields[MASTERVOL].c_str(); }
    const wchar_t* GetMusicVol() override { return m_fields[MUSICVOL].c_str(); }
    const wchar_t* GetSyncAdjustVol() override { return m_fields[SYNCADJUSTVOL].c_str(); }
    const wchar_t* GetUpId() override { return m_fields[UPID].c_str(); }

private:
    std::array<std::wstring, kFieldCount> m_fields;
};

namespace player {

// Every field from the recording; SIZE is the uploaded file's length in whole KiB (0 when
// it cannot be read), TERMINER the player's client type.
void FillAlbumInfo(const AlbumUpload& upload, KPS_AlbumInfo& info);

}  // namespace player
