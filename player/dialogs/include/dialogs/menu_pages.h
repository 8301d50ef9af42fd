// The menu pages: the main menu (song categories, song book, queue, history, albums,
// advanced functions, exit) and the two sing menus (stop, record this song, albums, queue,
// tuning, background, back to the main menu), the second while a recording is current.
#pragma once

#include "dialogs/dialog_templates.h"
#include "dialogs/named_page.h"

// A menu page going away: hidden when visible, and the main dialog's menu button panel
// shown again.
void HideMenuPage(CListBase& page);

class MainMenu : public CNamedPage {
public:
    static constexpr UINT kTemplate = kMainMenuTemplate;
    explicit MainMenu(kvwin::Wnd* parent);
    void HidePage() override;
    void OnButtonClick(int id) override;
};

// The base of the two sing menus: the actions they share.
class CMenuSingCtrlDlg : public CNamedPage {
public:
    static constexpr UINT kTemplate = kSingMenuTemplate;
    CMenuSingCtrlDlg(const std::wstring& windowName, kvwin::Wnd* parent);
    void HidePage() override;

protected:
    enum class Action { Stop, RecordThisSong, HideThenMainMenu, Albums, Queue, Tuning, Background, MainMenu };
    struct Button {
        int id;
        Action action;
    };
    void Run(Action action);
};

// The sing menu of sung songs ("CMenuSingCtrlDlgC").
class CMenuSingPlay : public CMenuSingCtrlDlg {
public:
    explicit CMenuSingPlay(kvwin::Wnd* parent);
    void OnButtonClick(int id) override;
};

// The sing menu while a recording entry is current ("CMenuSingCtrlDlgD"): no button
// records the song.
class CMenuSingPlay1 : public CMenuSingCtrlDlg {
public:
    explicit CMenuSingPlay1(kvwin::Wnd* parent);
    void OnButtonClick(int id) override;
};
