// The eighteen song texts and the element names they travel under in the song
// service's replies and in the local song list files, in their order. Every song
// record (SongInfoRecord, SongRowRecord) names its texts the same way.
#pragma once

#include <string>

#include "core/xml_doc.h"

// Calls visit(elementName, text) for each of the record's song texts, in order.
template <typename Record, typename Visit>
void ForEachSongText(Record& record, Visit visit) {
    visit("SongID", record.SONGID);
    visit("SONGNAME", record.SONGNAME);
    visit("SONGPY", record.SONGPY);
    visit("languageCode", record.LANGUAGECODE);
    visit("SongNum", record.SONGNUM);
    visit("SongAddress", record.SONGADDRESS);
    visit("SongType", record.SONGTYPE);
    visit("SongBh", record.SONGBH);
    visit("songerYg", record.SONGERYG);
    visit("singerName", record.SINGERNAME);
    visit("singerPy", record.SINGERPY);
    visit("FLASH1", record.FLASH1);
    visit("FLASH2", record.FLASH2);
    visit("FLASH3", record.FLASH3);
    visit("FLASH4", record.FLASH4);
    visit("FLASH5", record.FLASH5);
    visit("singerNo", record.SINGERNO);
    visit("singerBh", record.SINGERBH);
}

// Sets every song text of the record from the row's element of its name (a missing
// element gives an empty text).
template <typename Record>
void ReadSongTexts(Record& record, const XmlNodeList& fields) {
    ForEachSongText(record, [&](const char* name, std::wstring& text) { text = XmlFindChildTextW(fields, name); });
}
