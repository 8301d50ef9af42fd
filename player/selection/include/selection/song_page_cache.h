// The pages of one song list as they arrive, by page index (page number - 1). A page
// lives as long as the list page that asked for it; nothing is evicted.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "player/song_record.h"

namespace selection {

class SongPageCache {
public:
    // The rows of the index; empty when the page has not arrived.
    const std::vector<SongRecord>& Rows(int index) const;
    bool Holds(int index) const;
    // Replaces the index's rows; true when it held rows before.
    bool Store(int index, std::vector<SongRecord> rows);
    // Removes one row of a stored page (a song taken out of the song book).
    void EraseRow(int index, std::size_t row);
    int PageCount() const { return int(m_pages.size()); }
    // The heap the cached rows take, roughly: the records and their texts.
    std::size_t Bytes() const;

private:
    std::map<int, std::vector<SongRecord>> m_pages;
};

// A reply as a page: its rows past twelve dropped; false (and no rows) when its header
// is not to be believed.
bool CheckSongReply(std::vector<SongRecord>& rows);

}  // namespace selection
