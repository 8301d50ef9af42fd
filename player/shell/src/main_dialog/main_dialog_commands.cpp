// The main dialog's accelerator commands and the mouse and focus messages that reach the
// menus and the focused page.
#include "karvo/copydata_protocol.h"
#include "karvona/karvona.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/engine_play_state.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/neighbours/page_makers.h"
#include "uikit/list_base.h"

namespace {

// Turns the main dialog's accelerator commands, clicks and focus changes into calls on the shared
// menus. CommandsArea supplies the tables from which the dialog's routing picks a handler, while
// OnRButtonDown and OnSetFocus are overrides that also pass their event to the base class. What a
// handler does depends on the menus' current state and, for some, on the engine's play state, both
// asked afresh at the call. ActiveStack finds the stack that belongs to the menu state and
// TopVisible tells whether its top page is really on screen; they are used as a pair, because a
// state can be set while its page is missing, has no window or is hidden.
bool TopVisible(player::Menus& menus, int stack) {
    CListBase* top = menus.TopPage(stack);
    return top != nullptr && top->GetSafeHwnd() != nullptr && top->IsWindowVisible();
}

// The stack on screen for the menu state (none for state 2).
int ActiveStack(player::Menus& menus) {
    // States other than sing and main give -1, which is no stack, so callers test for stack >= 0
    // before they pass the number on.
    const int state = menus.MenuState();
    return state == player::kMenuStateSing ? player::kSingMenuStack
                                           : (state == player::kMenuStateMain ? player::kMainMenuStack : -1);
}

}  // namespace

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::CommandsArea() {
    // A message claimed here does not go on to the base class. WM_RBUTTONDOWN is therefore not
    // listed, as it has its own override in OnRButtonDown.
    static const MessageEntry messages[] = {
        {UM_SHOW_MENU_BUTTONS, &CKarvonaPlayerDlg::OnShowMenuButtons},
        {WM_LBUTTONDBLCLK, &CKarvonaPlayerDlg::OnFocusPageClick},
        {WM_RBUTTONDBLCLK, &CKarvonaPlayerDlg::OnFocusPageClick},
        {WM_MBUTTONDOWN, &CKarvonaPlayerDlg::OnFocusPageClick, WM_MBUTTONDBLCLK},
        {WM_XBUTTONDOWN, &CKarvonaPlayerDlg::OnFocusPageClick, WM_XBUTTONDBLCLK},
    };
    // Each entry is a first and last id, both included, so a single command names its id twice.
    // The ranges, such as kCmdF11 to kCmdW, follow the numeric order of the ids: renumbering them,
    // or putting a new id in between, changes which commands are caught.
    static const CommandEntry commands[] = {
        {kCmdF8, kCmdF8, &CKarvonaPlayerDlg::OnTuningCommand},
        {kCmdF7, kCmdF7, &CKarvonaPlayerDlg::OnTuningCommand},
        {kCmdF11, kCmdW, &CKarvonaPlayerDlg::OnTuningCommand},
        {kCmdScrollLock, kCmdPause, &CKarvonaPlayerDlg::OnTuningCommand},
        {kCmdPressFocused, kCmdPressFocused, &CKarvonaPlayerDlg::OnPressFocusedCommand},
        {kCmdHideMenus, kCmdHideMenus, &CKarvonaPlayerDlg::OnHideMenusCommand},
        {kCmdStopSong, kCmdStopSong, &CKarvonaPlayerDlg::OnStopSongCommand},
        {kCmdAdvanced, kCmdAdvanced, &CKarvonaPlayerDlg::OnAdvancedCommand},
        {kCmdToggleMenus, kCmdToggleMenus, &CKarvonaPlayerDlg::OnToggleMenusCommand},
        {kCmdEscape, kCmdEscape, &CKarvonaPlayerDlg::OnEscapeCommand},
        {kCmdBackspace, kCmdBackspace, &CKarvonaPlayerDlg::OnBackCommand},
        {kCmdS, kCmdG, &CKarvonaPlayerDlg::OnIgnoredCommand},
        {kCmdL, kCmdL, &CKarvonaPlayerDlg::OnIgnoredCommand},
    };
    return {messages, {}, commands};
}

// The command's number is ignored, so the tuning keys of the table all open the same console page.
void CKarvonaPlayerDlg::OnTuningCommand(UINT) {
    player::Menus& menus = player::TheMenus();
    menus.ShowSingMenu();
    CKarvonaPlayerApp* app = GetPlayerApp();
    player::PageRequest request;
    request.parent = this;
    request.windowName = player::kPageTuningConsole;
    // The settings of the current device choice, else the default choice's.
    request.audioConfig = app ? app->GetCurrentAudioConfig() : nullptr;
    // Without an app both lookups are skipped and the page is made with a null audioConfig.
    if (request.audioConfig == nullptr && app != nullptr) request.audioConfig = app->GetDefaultAudioConfig();
    menus.OpenPage(player::MakePage(player::kPageTuningConsole, request), player::kTuningConsoleTemplate, this,
                   player::kMainMenuStack, player::kMenuStateMain, karvo::copydata::kTuningConsoleTitle);
}

void CKarvonaPlayerDlg::OnPressFocusedCommand(UINT) {
    player::Menus& menus = player::TheMenus();
    // The key is posted to the page as if Enter had been pressed there, so the page's own key
    // handling decides what it does. With no menu page visible the command has no effect.
    if (menus.IsMenuPageVisible()) ::PostMessage(menus.FocusPage(), WM_KEYDOWN, VK_RETURN, 0);
}

void CKarvonaPlayerDlg::OnHideMenusCommand(UINT) { player::TheMenus().HideMenus(); }

void CKarvonaPlayerDlg::OnStopSongCommand(UINT) {
    // Posted, so the menus are hidden first and the song is stopped once this handler has
    // returned.
    PostMessage(UM_STOP_SONG);
    player::TheMenus().HideMenus();
}

// The advanced functions and the voice key test, only while nothing plays.
void CKarvonaPlayerDlg::OnAdvancedCommand(UINT) {
    if (KarvoGetPlayState() != player::kEngineStopped) return;
    player::Menus& menus = player::TheMenus();
    menus.ShowMainMenu();
    // Both pages go to the main menu stack, the advanced functions first and the voice key test
    // after them, so the order of the two calls is the order in which the stack receives them.
    menus.OpenPage(player::TheSidePanels().NewSeniorFun(L"CSeniorFun"), player::kSeniorFunTemplate, this,
                   player::kMainMenuStack, player::kMenuStateMain);
    player::PageRequest request;
    request.parent = this;
    request.windowName = player::kPageVoiceKeyTest;
    menus.OpenPage(player::MakePage(player::kPageVoiceKeyTest, request), player::kVoiceKeyTestTemplate, this,
                   player::kMainMenuStack, player::kMenuStateMain);
}

void CKarvonaPlayerDlg::OnToggleMenusCommand(UINT) {
    player::Menus& menus = player::TheMenus();
    // With no menu state there is nothing to toggle, so the main menu is brought up instead.
    if (menus.MenuState() == player::kMenuStateNone) menus.ShowMainMenu();
    else menus.ToggleMenus();
}

void CKarvonaPlayerDlg::OnEscapeCommand(UINT) {
    player::Menus& menus = player::TheMenus();
    // Unlike the toggle command this goes by what is visible, not by the menu state, and the menu
    // it brings up is chosen by the play state.
    if (menus.IsMenuPageVisible()) menus.HideMenus();
    else menus.ShowMenuForPlayState();
}

// Takes the dialog's cancel path and so ends in a posted UM_QUIT_PLAYER; it does not step back one
// page.
void CKarvonaPlayerDlg::OnBackCommand(UINT) { OnCancel(); }

// wParam is a ShowWindow command such as SW_SHOW or SW_HIDE. While a menu page is visible the
// request is dropped, a hide as much as a show. The window handle is tested too, because
// OnInitDialog keeps the panel object even when its window could not be created.
LRESULT CKarvonaPlayerDlg::OnShowMenuButtons(WPARAM wParam, LPARAM) {
    if (player::TheMenus().IsMenuPageVisible()) return 0;
    if (m_pMenuButtons != nullptr && m_pMenuButtons->GetSafeHwnd() != nullptr)
        m_pMenuButtons->ShowWindow(static_cast<int>(wParam));
    return 0;
}

LRESULT CKarvonaPlayerDlg::OnFocusPageClick(WPARAM, LPARAM) {
    // Only the page's WM_SETFOCUS handler is run; sending the message does not by itself move the
    // keyboard focus, as SetFocus would.
    if (HWND page = player::TheMenus().FocusPage()) ::SendMessage(page, WM_SETFOCUS, 0, 0);
    return 0;
}

void CKarvonaPlayerDlg::OnRButtonDown(UINT flags, POINT point) {
    player::Menus& menus = player::TheMenus();
    const int stack = ActiveStack(menus);
    // Toggles only when a page is on screen, so a right click cannot bring up a menu from nothing.
    if (stack >= 0 && TopVisible(menus, stack)) menus.ToggleMenus();
    CKarvoFoundationDlg::OnRButtonDown(flags, point);
}

void CKarvonaPlayerDlg::OnSetFocus(HWND lostFocus) {
    CKarvoFoundationDlg::OnSetFocus(lostFocus);
    player::Menus& menus = player::TheMenus();
    const int stack = ActiveStack(menus);
    // A disabled page is passed over. The page's message is posted but the one to m_pRSSelDlg is
    // sent, so m_pRSSelDlg handles its own first and the page follows after this method has
    // returned.
    if (stack >= 0 && TopVisible(menus, stack) && menus.TopPage(stack)->IsWindowEnabled())
        menus.TopPage(stack)->PostMessage(WM_SETFOCUS);
    if (m_pRSSelDlg != nullptr) ::SendMessage(m_pRSSelDlg, WM_SETFOCUS, 0, 0);
}

// The menu button panel brings back the menu that fits the play state.
void CKarvonaPlayerDlg::ShowMenuForButton() {
    player::Menus& menus = player::TheMenus();
    const int stack = ActiveStack(menus);
    // A menu already on screen is left as it is, even if it does not suit the play state.
    if (stack >= 0 && TopVisible(menus, stack)) return;
    // The sing menu is opened only for kEnginePlaying and is told whether the current entry is a
    // recording; every other play state gets the main menu.
    if (KarvoGetPlayState() == player::kEnginePlaying) menus.OpenSingMenu(CurrentEntryIsRecording());
    else menus.ShowMainMenu();
}
