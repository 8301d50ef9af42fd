/*
 * Keeps the song pages received so far, keyed by a page index that starts at 0, and checks replies
 * before they are stored. It also estimates how much memory the pages take.
 */
#include "selection/song_page_cache.h"

#include "selection/selection_common.h"

namespace selection {

namespace {

std::size_t TextBytes(const std::wstring& text) {
    // Short texts live inside the string itself.
    return text.capacity() > 7 ? (text.capacity() + 1) * sizeof(wchar_t) : 0;
}

}  // namespace

const std::vector<SongRecord>& SongPageCache::Rows(int index) const {
    // Gives callers a valid reference even when the page is missing.
    static const std::vector<SongRecord> none;
    const auto found = m_pages.find(index);
    return found == m_pages.end() ? none : found->second;
}

// A page stored without rows counts as not held, so a turn to it asks for it again.
bool SongPageCache::Holds(int index) const {
    const auto found = m_pages.find(index);
    return found != m_pages.end() && !found->second.empty();
}

bool SongPageCache::Store(int index, std::vector<SongRecord> rows) {
    // Must be read before the assignment, which would make any page with rows look as if it had
    // been held.
    const bool held = Holds(index);
    m_pages[index] = std::move(rows);
    return held;
}

void SongPageCache::EraseRow(int index, std::size_t row) {
    const auto found = m_pages.find(index);
    // An unknown page or a row past the end is ignored.
    if (found == m_pages.end() || row >= found->second.size()) return;
    found->second.erase(found->second.begin() + std::ptrdiff_t(row));
}

std::size_t SongPageCache::Bytes() const {
    std::size_t bytes = 0;
    for (const auto& [index, rows] : m_pages) {
        bytes += 48 + rows.capacity() * sizeof(SongRecord);   // the map node and the vector
        for (const SongRecord& row : rows) {
            for (const std::wstring* text : {&row.m_strSongId, &row.m_strSongName, &row.m_strSingerName,
                                             &row.m_strSingerNo, &row.m_strSongPinyin, &row.m_strLanguageCode,
                                             &row.m_strSongNumber, &row.m_strSongAddress, &row.m_strSongType,
                                             &row.m_strSongStrokes, &row.m_strSingerPinyin, &row.m_strSingerStrokes}) {
                bytes += TextBytes(*text);
            }
            for (const std::wstring& code : row.m_strCategoryCodes) bytes += TextBytes(code);
        }
    }
    return bytes;
}

bool CheckSongReply(std::vector<SongRecord>& rows) {
    // The empty test comes first because front() needs a row. Only the first row's header is
    // checked.
    if (rows.empty() || !IsValidPageHeader(rows.front().m_nPage, rows.front().m_nPageCount)) {
        rows.clear();
        return false;
    }
    if (rows.size() > std::size_t(kRowsPerPage)) rows.resize(kRowsPerPage);
    return true;
}

}  // namespace selection
