// The lobby's resource-picture button of its member and device pages: an owner-drawn
// button that copies its normal, down, over or disabled picture at natural size from the
// top left and draws its caption with the desktop's button colours; check-box and radio
// kinds toggle on a click released over them or on Space. Pages make it by subclassing a
// template button and calling SetSkin.
#pragma once

#include <string>

#include "kvgdi/image.h"
#include "kvwin/button.h"
#include "kvwin/tooltip.h"

namespace lobbykit {

// The program's picture resources: a resource id names a picture of the picture store.
void RegisterBitmapResource(UINT id, const std::wstring& imageName);
// The picture of the resource, or null.
kvgdi::Bitmap* LoadBitmapResource(UINT id);

}  // namespace lobbykit

class CxSkinButtonKarvo : public kvwin::Button {
public:
    enum CheckStyle { kPlain = 0, kCheckBox = 2, kRadio = 4 };

    CxSkinButtonKarvo();
    ~CxSkinButtonKarvo() override;

    // Normal, down and over from the resources; the normal one again as the disabled one.
    void SetSkin(UINT normal, UINT down, UINT over);
    void SetTextColor(COLORREF color) { m_textColor = color; }
    int GetCheckStyle() const { return m_checkStyle; }
    bool IsChecked() const { return m_checked; }
    bool IsHovering() const { return m_hovering; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    void DrawItem(DRAWITEMSTRUCT* item) override;

private:
    void CheckAction();
    void Relay(UINT message, WPARAM wParam, LPARAM lParam);
    // Pushes or releases the button as the held pointer enters or leaves it; true when it changed.
    bool FollowPointer(POINT point);

    kvwin::ToolTip m_toolTip;
    kvgdi::Bitmap* m_normal = nullptr;   // the resources' pictures, borrowed
    kvgdi::Bitmap* m_down = nullptr;
    kvgdi::Bitmap* m_over = nullptr;
    kvgdi::Bitmap* m_disabled = nullptr;
    COLORREF m_textColor;
    int m_checkStyle = kPlain;
    bool m_checked = false;
    bool m_hovering = false;
    bool m_pressed = false;
    bool m_firstMove = true;
};
