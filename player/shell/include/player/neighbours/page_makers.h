// The pages the menus and the main dialog's keys open, made by the part of the player that
// owns each (song selection, singing view, recording) and found here by the name of the
// page. Each part registers its makers before the main dialog starts; a page whose maker
// is not registered is not opened. A maker makes the page without creating its window:
// the opener creates it with the page's template, shows it and pushes it on a stack.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}
class AudioConfig;
class CBaseMisson;
class CListBase;

namespace player {

// What an opener gives the page it asks for; a page reads what it needs.
struct PageRequest {
    kvwin::Wnd* parent = nullptr;
    std::wstring windowName;              // the definition the page is built from
    std::wstring titleImage;              // list pages: the title picture
    int listMode = 0;                     // the song list's mode, the queue page's list kind
    std::vector<CBaseMisson*> entries;    // the queue page's entries, not owned
    AudioConfig* audioConfig = nullptr;   // the tuning console's settings, not owned
};

using PageMaker = std::function<CListBase*(const PageRequest& request)>;

// The pages by name: the window name, except the queue page, whose window name is the
// singer list's and which is known by its class.
inline constexpr const wchar_t* kPageSongClassify = L"CSongClassifyPage";
inline constexpr const wchar_t* kPageSongList = L"CSongListPage";
inline constexpr const wchar_t* kPageQueue = L"CDlgMissonList";
inline constexpr const wchar_t* kPageAlbum = L"CMyAlbumDlg14";
inline constexpr const wchar_t* kPageBackgroundSettings = L"CBKOfSongSetDlg";
inline constexpr const wchar_t* kPageTuningConsole = L"CTuningDlg";
inline constexpr const wchar_t* kPageVoiceKeyTest = L"CDingDiaoDlg";
inline constexpr const wchar_t* kPageRankList = L"CRankList";   // the song class page's item 702

// Registers (or, with an empty maker, removes) the page's maker; before the start, or on
// the window thread.
void RegisterPageMaker(const std::wstring& page, PageMaker maker);
// A new page from its maker, not yet created; null when none is registered or it made none.
CListBase* MakePage(const std::wstring& page, const PageRequest& request);

}  // namespace player
