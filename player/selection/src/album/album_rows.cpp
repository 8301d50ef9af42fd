/*
 * Gives the album page the horizontal spans of its row buttons for both lists, turns a pointer x
 * into a button name, and checks or converts numbers that come with uploads and albums.
 */
#include "selection/album/album_rows.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace selection {

const RowButtonTable& AlbumRowButtons() {
    static const RowButtonTable table = {
        {kBtnPlay, {390, 0, 56, 31}}, {kBtnShare, {446, 0, 56, 31}}, {kBtnDel, {503, 0, 56, 31}}};
    return table;
}

const RowButtonTable& TaskRowButtons() {
    static const RowButtonTable table = {{kBtnTaskIdle, {5, 0, 15, 31}},    {kBtnSongInfo, {30, 0, 250, 31}},
                                         {kBtnReupload, {470, 0, 36, 31}}, {kBtnPause, {470, 0, 36, 31}},
                                         {kBtnTaskDel, {510, 0, 36, 31}}};
    return table;
}

// Both ends count, so x = 446 lies in kBtnPlay and kBtnShare alike and the table's iteration order
// decides; a gap gives an empty name.
std::wstring RowButtonAt(const RowButtonTable& table, int x) {
    for (const auto& [name, span] : table)
        if (span.x <= x && x <= span.x + span.width) return name;
    return {};
}

float UploadFillWidth(float trackWidth, int packets, int blockTotal) {
    if (blockTotal <= 0 || packets <= 0 || trackWidth <= 0) return 0;
    return trackWidth * std::min(1.0f, float(packets) / float(blockTotal));
}

bool IsSoundAlbumHeader(int page, int pageCount) {
    return pageCount >= 1 && pageCount <= kMaxAlbumPages && page >= 1 && page <= pageCount;
}

int AlbumIdOf(const std::wstring& playId) {
    std::size_t i = 0;
    while (i < playId.size() && std::iswspace(playId[i])) ++i;
    bool negative = false;
    if (i < playId.size() && (playId[i] == L'-' || playId[i] == L'+')) negative = playId[i++] == L'-';
    // The value stops at INT_MAX + 1, so long digit runs cannot overflow and INT_MIN stays
    // reachable; " -12ab" gives -12 and text without leading digits gives 0.
    long long value = 0;
    for (; i < playId.size() && playId[i] >= L'0' && playId[i] <= L'9'; ++i)
        value = std::min<long long>(value * 10 + (playId[i] - L'0'), INT_MAX + 1LL);
    value = negative ? -value : value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace selection
