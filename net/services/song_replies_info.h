// SongInfo: the record behind ISongInfo that the synchronous information request
// hands to the caller.
#pragma once

#include <string>

#include "core/xml_doc.h"
#include "karvonet/song_interface.h"

class SongInfo : public ISongInfo {
public:
    // Takes the song texts of one reply row (missing elements give empty texts).
    void Fill(const XmlNodeList& fields);

    const wchar_t* GetSongID() override { return SONGID.c_str(); }
    const wchar_t* GetSongName() override { return SONGNAME.c_str(); }
    const wchar_t* GetSongPy() override { return SONGPY.c_str(); }
    const wchar_t* GetLanguageCode() override { return LANGUAGECODE.c_str(); }
    const wchar_t* GetSongNum() override { return SONGNUM.c_str(); }
    const wchar_t* GetSongAddress() override { return SONGADDRESS.c_str(); }
    const wchar_t* GetSongType() override { return SONGTYPE.c_str(); }
    const wchar_t* GetSongBh() override { return SONGBH.c_str(); }
    const wchar_t* GetSongerYg() override { return SONGERYG.c_str(); }
    const wchar_t* GetSingerName() override { return SINGERNAME.c_str(); }
    const wchar_t* GetSingerPy() override { return SINGERPY.c_str(); }
    const wchar_t* GetFlash1() override { return FLASH1.c_str(); }
    const wchar_t* GetFlash2() override { return FLASH2.c_str(); }
    const wchar_t* GetFlash3() override { return FLASH3.c_str(); }
    const wchar_t* GetFlash4() override { return FLASH4.c_str(); }
    const wchar_t* GetFlash5() override { return FLASH5.c_str(); }
    const wchar_t* GetSingerNo() override { return SINGERNO.c_str(); }
    const wchar_t* GetSingerBh() override { return SINGERBH.c_str(); }

    std::wstring SONGID;
    std::wstring SONGNAME;
    std::wstring SONGPY;
    std::wstring LANGUAGECODE;
    std::wstring SONGNUM;
    std::wstring SONGADDRESS;
    std::wstring SONGTYPE;
    std::wstring SONGBH;
    std::wstring SONGERYG;
    std::wstring SINGERNAME;
    std::wstring SINGERPY;
    std::wstring FLASH1;
    std::wstring FLASH2;
    std::wstring FLASH3;
    std::wstring FLASH4;
    std::wstring FLASH5;
    std::wstring SINGERNO;
    std::wstring SINGERBH;
};
