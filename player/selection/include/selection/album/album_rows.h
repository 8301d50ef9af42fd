// The album page's row rules that stand apart from its window: the row buttons' spans and
// their hit tests, the upload progress fill, and which album page headers are believed.
#pragma once

#include <map>
#include <string>

namespace selection {

struct RowButtonSpan {
    int x = 0;         // client coordinates
    int yOffset = 0;   // added to the row's top
    int width = 0;
    int height = 0;
};

// Ordered by name, compared case-sensitively: lookups take the first span that holds x.
using RowButtonTable = std::map<std::wstring, RowButtonSpan>;
const RowButtonTable& AlbumRowButtons();
const RowButtonTable& TaskRowButtons();
// The first button (in the table's order) whose span x <= position <= x + width holds
// the position; empty when none does.
std::wstring RowButtonAt(const RowButtonTable& table, int x);

inline constexpr const wchar_t* kBtnPlay = L"BtnPlay";
inline constexpr const wchar_t* kBtnShare = L"btnShare";
inline constexpr const wchar_t* kBtnDel = L"btnDel";
inline constexpr const wchar_t* kBtnTaskIdle = L"btnUploadingTaskIdle";
inline constexpr const wchar_t* kBtnSongInfo = L"btnUploadingSongInfor";
inline constexpr const wchar_t* kBtnReupload = L"btnUploadingReupload";
inline constexpr const wchar_t* kBtnPause = L"btnUploadingPause";
inline constexpr const wchar_t* kBtnTaskDel = L"btnUploadingDel";

// The width of the progress fill over a track: the share of acknowledged blocks, none
// without blocks or acknowledgements, never past the track.
float UploadFillWidth(float trackWidth, int packets, int blockTotal);

// An album page header is believed when the page count is 1 to 100,000 and the page lies
// within it; any other is a failed reply.
inline constexpr int kMaxAlbumPages = 100000;
bool IsSoundAlbumHeader(int page, int pageCount);

// The album id of a PLAYID: its leading decimal digits (0 when there are none), held to
// the int range.
int AlbumIdOf(const std::wstring& playId);

}  // namespace selection
