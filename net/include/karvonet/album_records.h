// The album family's records: the entry of the member's album list handed to the
// caller, and the three forms in which the caller hands in a recording to register.
#pragma once

#include <string>

// One entry of the member's album list as the main service hands it to the caller.
struct AlbumMicRecord {
    int currentPage = 0;   // second word of the list header
    int pageTotal = 0;     // first word
    int listValue = 0;     // third word
    std::wstring ID;
    std::wstring MICID;
    std::wstring ALBUMNAME;
    std::wstring ALBUMLEN;
    std::wstring ALBUMTIME;
    std::wstring PLAYID;   // what DeleteAlbumInfo takes
};

// An uploaded recording to register, implemented by the player. Each getter is called
// once, in slot order, before KPSAddAlbumInfo returns; a null text is sent empty.
class KPS_IAddAlbumInfo {
public:
    virtual const wchar_t* GetSongCode() = 0;
    virtual const wchar_t* GetSongName() = 0;
    virtual const wchar_t* GetSongType() = 0;
    virtual const wchar_t* GetUploadSongName() = 0;
    virtual const wchar_t* GetSongUrl() = 0;
    virtual const wchar_t* GetPinyin() = 0;
    virtual const wchar_t* GetPlayTimeLength() = 0;
    virtual const wchar_t* GetSize() = 0;           // whole kilobytes
    virtual const wchar_t* GetGeneralScore() = 0;
    virtual const wchar_t* GetFeelingScore() = 0;
    virtual const wchar_t* GetPitchScore() = 0;
    virtual const wchar_t* GetRhythmScore() = 0;
    virtual const wchar_t* GetTerminer() = 0;
    virtual const wchar_t* GetAlbumTime() = 0;      // "%Y-%m-%d %H:%M:%S", local time
    virtual const wchar_t* GetMasterVol() = 0;
    virtual const wchar_t* GetMusicVol() = 0;
    virtual const wchar_t* GetSyncAdjustVol() = 0;
    virtual const wchar_t* GetUpId() = 0;

protected:
    ~KPS_IAddAlbumInfo() = default;   // the caller owns and destroys its object
};

// A recording to register with its volumes; the same rules as KPS_IAddAlbumInfo.
class IAlbumInfoWithVolume {
public:
    virtual const wchar_t* GetMicID() = 0;
    virtual const wchar_t* GetAlbumName() = 0;
    virtual const wchar_t* GetAlbumLen() = 0;
    virtual const wchar_t* GetAlbumTime() = 0;
    virtual const wchar_t* GetPingying() = 0;
    virtual const wchar_t* GetSizes() = 0;
    virtual const wchar_t* GetTScore() = 0;
    virtual const wchar_t* GetFScore() = 0;
    virtual const wchar_t* GetPScore() = 0;
    virtual const wchar_t* GetRScore() = 0;
    virtual const wchar_t* GetSongUrl() = 0;
    virtual const wchar_t* GetMasterVol() = 0;
    virtual const wchar_t* GetMusicVol() = 0;
    virtual const wchar_t* GetSyncAdjustVol() = 0;
    virtual const wchar_t* GetSType() = 0;

protected:
    ~IAlbumInfoWithVolume() = default;
};

// A recording to register with its scores.
struct AlbumInfoWithScore {
    std::wstring leadingText;   // not sent
    std::wstring MICID;
    std::wstring ALBUMNAME;
    std::wstring ALBUMLEN;
    std::wstring ALBUMTIME;
    std::wstring PINGYING;
    int SIZES = 0;
    int TSCORE = 0;
    int FSCORE = 0;
    int PSCORE = 0;
    int RSCORE = 0;
    std::wstring SONGURL;
};
