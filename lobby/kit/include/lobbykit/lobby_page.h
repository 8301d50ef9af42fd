// The base of the lobby's windows and pages: the kit's page with the lobby's ways. Windows
// stand where their definition puts them (a -1 centres on the main window's record once it
// exists), texts may be bold and name their family, Enter presses the focused control, Esc
// does nothing, an idle page hides whatever plays, pages slide in as they show, and a
// window takes its named pictures in LoadImages.
#pragma once

#include <string>

#include "uikit/list_base.h"

class CLobbyPage : public CListBase {
public:
    CLobbyPage(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent);

    // Called by ShowPage once the page shows.
    virtual void OnShowPage() {}
    // Takes the window's named pictures from the picture store; after the window
    // initialised and after each rebuild.
    virtual void LoadImages() {}

    bool CanAutoHide() override { return true; }
    void ShowPage() override;
    // The button of id 107, or null.
    UIButtonDef* FindButton107() const { return m_records.FindButton(107); }

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The pattern of the lobby's popups: no idle hiding, painted as a layered window.
    void BecomeLayeredPopup();
    // Moves the window to the middle of the screen (size and z-order kept).
    void CentreOnScreen();

private:
    // Reads the lobby-only attributes of the definition's texts (bold, family).
    void ReadLobbyStrings();
    void RebuildUI();
};
