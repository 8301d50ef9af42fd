// The lobby's skinned button: the kit's button, except that a press shows the down picture
// at once, a button held with the mouse follows the pointer's way in and out (released
// outside, it reports no click), a button that keeps the focus keeps its look, a null
// picture never replaces a state's picture, and a tool tip is set with one call.
#pragma once

#include <memory>
#include <string>

#include "uikit/skin_button.h"

class CLobbySkinButton : public CxSkinButton {
public:
    // The definition's buttons of the lobby are made as this kind.
    static std::unique_ptr<CxSkinButton> Make() { return std::make_unique<CLobbySkinButton>(); }

    // A null picture or a state outside 1 to 5 stores nothing and gives 0.
    int SetImage(kvgdi::Bitmap* picture, int state) override;
    // Makes the button's tool tip with the text the first time, else changes its text.
    void SetToolTipText(const std::wstring& text);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    bool m_hasToolTip = false;
};
