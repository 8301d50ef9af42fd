// SongInfo: the record behind ISongInfo that the synchronous information request
// hands to the caller.
#pragma once

#include "core/xml_doc.h"
#include "karvonet/song_interface.h"
#include "karvonet/song_records.h"

class SongInfo : public ISongInfo {
public:
    // Takes the song texts of one reply row (missing elements give empty texts).
    void Fill(const XmlNodeList& fields);

    const wchar_t* GetSongID() override { return m_song.SONGID.c_str(); }
    const wchar_t* GetSongName() override { return m_song.SONGNAME.c_str(); }
    const wchar_t* GetSongPy() override { return m_song.SONGPY.c_str(); }
    const wchar_t* GetLanguageCode() override { return m_song.LANGUAGECODE.c_str(); }
    const wchar_t* GetSongNum() override { return m_song.SONGNUM.c_str(); }
    const wchar_t* GetSongAddress() override { return m_song.SONGADDRESS.c_str(); }
    const wchar_t* GetSongType() override { return m_song.SONGTYPE.c_str(); }
    const wchar_t* GetSongBh() override { return m_song.SONGBH.c_str(); }
    const wchar_t* GetSongerYg() override { return m_song.SONGERYG.c_str(); }
    const wchar_t* GetSingerName() override { return m_song.SINGERNAME.c_str(); }
    const wchar_t* GetSingerPy() override { return m_song.SINGERPY.c_str(); }
    const wchar_t* GetFlash1() override { return m_song.FLASH1.c_str(); }
    const wchar_t* GetFlash2() override { return m_song.FLASH2.c_str(); }
    const wchar_t* GetFlash3() override { return m_song.FLASH3.c_str(); }
    const wchar_t* GetFlash4() override { return m_song.FLASH4.c_str(); }
    const wchar_t* GetFlash5() override { return m_song.FLASH5.c_str(); }
    const wchar_t* GetSingerNo() override { return m_song.SINGERNO.c_str(); }
    const wchar_t* GetSingerBh() override { return m_song.SINGERBH.c_str(); }

private:
    SongInfoRecord m_song;   // its texts only; the list words stay unused
};
