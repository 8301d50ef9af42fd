// The menu pages through which a member picks songs by class: the charts, languages,
// singer categories, styles, the searches and the rank list. One class serves the five
// pages; their window names give them their buttons, and every button id means the same
// on each.
#pragma once

#include <string>

#include "dialogs/named_page.h"
#include "selection/selection_common.h"

namespace selection {

// What a button of the class pages opens.
struct ClassButton {
    enum Action { kSongPage, kSingerPage, kClassPage, kPinyinSongs, kZishu, kPinyinSingers, kBihua, kRankList, kBack };
    int id;
    Action action;
    int kind;                  // the query kind of a song or singer page
    const wchar_t* image;      // its type picture, or the window name of a class page
    const wchar_t* title;
};
// The button of the id, or null for an id without a meaning.
const ClassButton* FindClassButton(int id);

class CSongClassifyPage : public CNamedPage {
public:
    CSongClassifyPage(const std::wstring& windowName, kvwin::Wnd* parent);
    void OnButtonClick(int id) override;
    void HidePage() override;

protected:
    BOOL OnInitDialog() override;
};

// Opens a class page of the window name over the main dialog on the main menu stack.
void OpenClassPage(const std::wstring& windowName);

}  // namespace selection
