// The player's own record of one song: made from every song row the services send, kept
// in the list pages, copied into each play-queue entry, and turned back into a service
// row when a song goes into the member's song book or sung history.
#pragma once

#include <array>
#include <string>

struct SongInfoRecord;

// A plain value: every holder owns its own copy, so nothing refers to a record by address
// across threads.
class SongRecord {
public:
    int m_nPage = 0;         // page of the list reply the row came in, from 1
    int m_nPageCount = 0;    // pages of that list
    int m_nRowId = 0;        // the row's ID (the song book entry); 0 where the filler does not copy it
    std::wstring m_strSongId;     // key of the song's file, of the charge and history messages
    std::wstring m_strSongName;
    std::wstring m_strSingerName;
    std::wstring m_strSingerNo;
    int m_nSongerYg = 0;
    std::array<std::wstring, 5> m_strCategoryCodes;   // FLASH1 to FLASH5: choose the background videos
    std::wstring m_strSongPinyin;
    std::wstring m_strLanguageCode;
    std::wstring m_strSongNumber;
    std::wstring m_strSongAddress;
    std::wstring m_strSongType;
    std::wstring m_strSongStrokes;
    std::wstring m_strSingerPinyin;
    std::wstring m_strSingerStrokes;
    int m_nSpare = 0;
};

// A record of the row: every field from its text or value; songerYg read as a decimal
// number (0 when the text is none).
SongRecord MakeSongRecord(const SongInfoRecord& row);

// The row the song book and history requests send: the page as the first value (with
// the page count as the second for the history), songerYg as decimal text, every other
// text from the field of its name.
SongInfoRecord MakeSongInfoRecord(const SongRecord& record, bool withPageCount);
