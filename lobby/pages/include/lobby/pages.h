// Where the main window opens the member pages and the device pages: one function each,
// in a file of its own beside the page's class.
#pragma once

#include <memory>
#include <string>

#include "kvwin/dialog.h"
#include "lobbykit/lobby_page.h"

namespace lobby {

class CKarvoMobileDlg;

// The signature window (dialog 160), a child of the main window that shows only its edit,
// made and shown as the main window is created.
std::unique_ptr<kvwin::Dialog> MakeSignDialog(CKarvoMobileDlg& main);
// Its text becomes the signature ("说点什么吧~" when the member has none).
void SetSignDialogText(kvwin::Dialog& sign, const std::wstring& text);
// Button 210: its edit 1022 shown and focused. A click on the panel hides the edit again.
void ShowSignDialogEdit(kvwin::Dialog& sign);
void HideSignDialogEdit(kvwin::Dialog& sign);

// Button 106: the settings page (dialog 134), shown, its window text "SettingDlg".
std::unique_ptr<CLobbyPage> OpenSettingsPage(CKarvoMobileDlg& main);
// A click on the head picture: the personal page (dialog 161), shown.
std::unique_ptr<CLobbyPage> OpenPersonalPage(CKarvoMobileDlg& main);
// Button 107 without a player: the voice key test, modal over the parent (the main window
// when none is given).
void RunVoiceKeyTest(CKarvoMobileDlg& main, kvwin::Wnd* parent = nullptr);
// The device page, modal: the member chooses the devices into the main window's
// chosen input and output devices (Devices().m_chosenInput, m_chosenOutput).
void RunDeviceSelectAvailable(CKarvoMobileDlg& main);
// The same page when the devices in use have gone.
void RunDeviceSelectDisAvailable(CKarvoMobileDlg& main);

}  // namespace lobby
