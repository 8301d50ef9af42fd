// The side panels of the menus: the menu button that floats over the main dialog while no
// menu page is on screen, and the advanced functions panel (voice key test, tuning console,
// song background settings).
#pragma once

#include "dialogs/dialog_templates.h"
#include "dialogs/named_page.h"

// "CMenuCtlBtn": one picture over the whole panel, normal or hovered; a click brings back
// the menu that fits the play state and hides the panel.
class CMenuCtlBtn : public CNamedPage {
public:
    static constexpr UINT kTemplate = kMenuButtonsDialogTemplate;
    enum State { kNormal = 0, kHovered = 1, kPressed = 2 };

    CMenuCtlBtn();
    int State() const { return m_state; }
    int DrawBackground(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseHover(UINT flags, POINT point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    void Become(int state);

    bool m_track = true;   // the next mouse move asks for hover and leave notices
    int m_state = kNormal;
};

// The advanced functions ("CSeniorFun" from the main dialog's key, "CSeniorFunB" from the
// main menu); the voice key test only while the engine is stopped.
class CSeniorFun : public CNamedPage {
public:
    static constexpr UINT kTemplate = kSeniorFunDialogTemplate;
    CSeniorFun(const std::wstring& windowName, kvwin::Wnd* parent);
    void HidePage() override;
    void OnButtonClick(int id) override;

protected:
    BOOL OnInitDialog() override;
};
