// Where the main window opens the member pages and the device pages. Each is one function
// in a file of its own, empty until the pages are built: an opener that opens nothing
// returns null, and the device pages keep the choice (the devices in use, or the first
// of each list when those have gone).
#pragma once

#include <memory>
#include <string>

#include "lobbykit/lobby_page.h"

namespace lobby {

class CKarvoMobileDlg;

// The signature window (dialog 160), a child of the main window, made and shown as the
// main window is created.
std::unique_ptr<CLobbyPage> MakeSignDialog(CKarvoMobileDlg& main);
// Its text becomes the signature ("说点什么吧~" when the member has none).
void SetSignDialogText(CLobbyPage& sign, const std::wstring& text);
// Button 210: its edit 1022 shown and focused. A click on the panel hides the edit again.
void ShowSignDialogEdit(CLobbyPage& sign);
void HideSignDialogEdit(CLobbyPage& sign);

// Button 106: the settings page (dialog 134), shown, its window text "SettingDlg".
std::unique_ptr<CLobbyPage> OpenSettingsPage(CKarvoMobileDlg& main);
// A click on the head picture: the personal page (dialog 161), shown.
std::unique_ptr<CLobbyPage> OpenPersonalPage(CKarvoMobileDlg& main);
// Button 107 without a player: the voice key test, modal.
void RunVoiceKeyTest(CKarvoMobileDlg& main);
// The device page, modal: the member chooses the devices into the main window's
// chosen input and output devices (Devices().m_chosenInput, m_chosenOutput).
void RunDeviceSelectAvailable(CKarvoMobileDlg& main);
// The same page when the devices in use have gone.
void RunDeviceSelectDisAvailable(CKarvoMobileDlg& main);

}  // namespace lobby
