// The song record that the song service's lists and the main service's song book and
// history pages hand to the caller, and that the caller hands back to add a song.
#pragma once

#include <string>

struct SongInfoRecord {
    int currentPage = 0;   // second word of the list header
    int pageTotal = 0;     // first word
    int listValue = 0;     // third word, carried without reading
    int ID = 0;
    std::wstring SONGID;   // the key of the song's file
    std::wstring SONGNAME;
    std::wstring SONGPY;
    std::wstring LANGUAGECODE;
    std::wstring SONGNUM;
    std::wstring SONGADDRESS;
    std::wstring SONGTYPE;
    std::wstring SONGBH;   // strokes
    std::wstring SONGERYG;
    std::wstring SINGERNAME;
    std::wstring SINGERPY;
    std::wstring FLASH1;   // five category codes
    std::wstring FLASH2;
    std::wstring FLASH3;
    std::wstring FLASH4;
    std::wstring FLASH5;
    std::wstring SINGERNO;
    std::wstring SINGERBH;
};
