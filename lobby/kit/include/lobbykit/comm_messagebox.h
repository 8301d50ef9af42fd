// The lobby's skinned message box: a layered window centred on the screen, its look from
// the definition of the name it is made with ("PromptMessageBox", "CommMessagebox",
// "LoginOffMessagebox", "MB_OKCANCEL"). Its text is STRING 1000; button 101 is the first
// button and the answer yes. DoModal returns the id of the button that closed it.
#pragma once

#include <string>

#include "lobbykit/lobby_page.h"

inline constexpr UINT IDD_COMM_MESSAGEBOX = 169;
inline constexpr int kMessageBoxTextId = 1000;
inline constexpr int kMessageBoxYesId = 101;

class CCommMessagebox : public CLobbyPage {
public:
    CCommMessagebox(const std::wstring& windowName, kvwin::Wnd* parent);

    // Sets the text of STRING 1000; nothing when the definition has none.
    void SetText(const std::wstring& text);
    void OnButtonClick(int id) override;

protected:
    BOOL OnInitDialog() override;
    // A press on the box itself (not on a control) moves the box.
    void OnLButtonDown(UINT flags, POINT point) override;
};
