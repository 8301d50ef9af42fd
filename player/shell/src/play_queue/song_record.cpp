// The song record's mapping to and from the song service's row.
#include "player/song_record.h"

#include <string>

#include "karvonet/song_records.h"
#include "uikit/ui_numbers.h"

SongRecord MakeSongRecord(const SongInfoRecord& row) {
    SongRecord record;
    record.m_nPage = row.currentPage;
    record.m_nPageCount = row.pageTotal;
    record.m_nRowId = row.ID;
    record.m_strSongId = row.SONGID;
    record.m_strSongName = row.SONGNAME;
    record.m_strSingerName = row.SINGERNAME;
    record.m_strSingerNo = row.SINGERNO;
    // The row carries this as text and the record as a number. The way back writes plain decimal
    // digits, so leading zeros in the row's text are not kept.
    record.m_nSongerYg = uikit::ReadDecimal(row.SONGERYG);
    // The five codes are held by position, FLASH1 at index 0 up to FLASH5 at index 4.
    // MakeSongInfoRecord reads them back by the same indexes, so a change of order here must be
    // made there too.
    record.m_strCategoryCodes = {row.FLASH1, row.FLASH2, row.FLASH3, row.FLASH4, row.FLASH5};
    record.m_strSongPinyin = row.SONGPY;
    record.m_strLanguageCode = row.LANGUAGECODE;
    record.m_strSongNumber = row.SONGNUM;
    record.m_strSongAddress = row.SONGADDRESS;
    record.m_strSongType = row.SONGTYPE;
    record.m_strSongStrokes = row.SONGBH;
    record.m_strSingerPinyin = row.SINGERPY;
    record.m_strSingerStrokes = row.SINGERBH;
    return record;
}

// Mirrors MakeSongRecord except for two fields: the row's ID is not filled from m_nRowId, and
// pageTotal is filled only on request. A field added to one of the two mappings usually belongs in
// the other as well.
SongInfoRecord MakeSongInfoRecord(const SongRecord& record, bool withPageCount) {
    SongInfoRecord row;
    row.currentPage = record.m_nPage;
    // Without the flag pageTotal stays as a fresh SongInfoRecord has it.
    if (withPageCount) row.pageTotal = record.m_nPageCount;
    row.SONGID = record.m_strSongId;
    row.SONGNAME = record.m_strSongName;
    row.SONGPY = record.m_strSongPinyin;
    row.LANGUAGECODE = record.m_strLanguageCode;
    row.SONGNUM = record.m_strSongNumber;
    row.SONGADDRESS = record.m_strSongAddress;
    row.SONGTYPE = record.m_strSongType;
    row.SONGBH = record.m_strSongStrokes;
    row.SONGERYG = std::to_wstring(record.m_nSongerYg);
    row.SINGERNAME = record.m_strSingerName;
    row.SINGERPY = record.m_strSingerPinyin;
    row.FLASH1 = record.m_strCategoryCodes[0];
    row.FLASH2 = record.m_strCategoryCodes[1];
    row.FLASH3 = record.m_strCategoryCodes[2];
    row.FLASH4 = record.m_strCategoryCodes[3];
    row.FLASH5 = record.m_strCategoryCodes[4];
    row.SINGERNO = record.m_strSingerNo;
    row.SINGERBH = record.m_strSingerStrokes;
    return row;
}
