// The records of the song family: the song record that the song service's lists and the
// main service's song book and history pages hand to the caller (and that the caller
// hands back to add a song), and the other rows and blocks of the song service.
#pragma once

#include <cstdint>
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

// The argument of the song catalogue's paged queries and the head of their reply rows.
// A request sends the current page, the page size and the texts its command names; a
// reply row fills only the three list words.
struct SongQueryRecord {
    int currentPage = 0;     // "CURRPAGE"; in rows the second list word
    int pageTotal = 0;       // in rows the first list word
    int listValue = 0;       // in rows the third list word
    int pageSize = 0;        // "PAGECOUNT"
    std::wstring classText;  // "SONGCLS" or "SINGERCLS"
    std::wstring optType;    // "OPTTYPE"
    std::wstring keyWord;    // "KEYWORD"
    int number = 0;          // "SONGNUM"
    std::wstring shortName;  // "SHNAME"
};

// A song row of the catalogue's song query, and the row of the local song lists.
struct SongRowRecord : SongQueryRecord {
    int ID = 0;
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

// One class of the surname and first-word queries.
struct ClassItemRecord : SongQueryRecord {
    int ID = 0;
    std::wstring NUM;
    std::wstring NAME;
};

// A singer row of the catalogue's singer query.
struct SingerRowRecord : SongQueryRecord {
    std::wstring SINGERNAME;
    std::wstring SINGERNO;
};

// A singer row of the singer list page.
struct SingerInfoRecord {
    int currentPage = 0;   // second word of the list header
    int pageTotal = 0;     // first word
    int listValue = 0;     // third word
    std::wstring SINGERNAME;
    std::wstring SINGERNO;
};

// One entry of the song menu list.
struct MenuInfoRecord {
    std::wstring MenumID;
    std::wstring MenumName;
};

// A song file fetched asynchronously: a view of the reply body, valid during the call.
struct MidiFileBlock {
    uint32_t headValue = 0;        // the first four bytes of the body
    const char* data = nullptr;    // the rest of the body
    int dataLength = 0;
};

// One block of a scene file: a view of the block's data, valid during the call.
struct SceneBlockRecord {
    int32_t firstValue = 0;
    int32_t fifthValue = 0;
    int32_t lastFlag = 0;      // 1 on the last block
    int32_t dataLength = 0;    // never more than the bytes at data
    int32_t blockNumber = 0;   // from 1, never above blockCount
    int32_t blockCount = 0;
    const char* data = nullptr;
};
