// How the song selection pages open one another: a song list page or a singer list page
// over its opener, pushed on the main menu's page stack and asking for its first page.
#pragma once

#include <string>

namespace kvwin {
class Wnd;
}

namespace selection {

class CSongListPage;
class CSingerListPage;

// Query kinds of the song service that the openers ask for.
inline constexpr int kKindCharacterCount = 30;
inline constexpr int kKindPinyinInitials = 31;
inline constexpr int kKindSinger = 32;
// Singer query kinds of the searches.
inline constexpr int kSingerKindPinyin = 7;
inline constexpr int kSingerKindStrokes = 8;

// For the charts (kinds 1, 9, 10) the type picture of the chart, without a redraw; then
// the query.
void OpenSongQuery(CSongListPage& page, int kind, const std::wstring& text);

// A new song list page: its type picture (none when empty) and title, its window over the
// opener, the main dialog's list page, pushed on the main menu stack, then its query.
// Null when the window cannot be made.
CSongListPage* OpenSongListPage(kvwin::Wnd* opener, int kind, const std::wstring& keyword,
                                const std::wstring& typeImage, const std::wstring& title);

// A new singer list page: the singer page cache emptied, kind, keyword, type picture
// (none when empty) and title, its window over the opener, pushed, then its first page
// asked for. Null when the window cannot be made.
CSingerListPage* OpenSingerListPage(kvwin::Wnd* opener, int kind, const std::wstring& keyword,
                                    const std::wstring& typeImage, const std::wstring& title);

}  // namespace selection
