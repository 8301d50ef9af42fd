// CQplButton: an owner-drawn push button showing one slice of a four-state picture
// (normal, mouse over, pressed, disabled), with white or another colour transparent.
#pragma once

#include <kvwin/button.h>

#include "ui/qpl_bmp.h"

namespace updater {

class CQplButton : public kvwin::Button {
public:
    // Loads the strip and sizes the button to one slice, keeping its top-left corner.
    bool SetBitmap(int resourceId, kvgdi::ARGB transparent);
    // While set, the button shows its disabled slice and takes no left button press.
    void SetDisabledMark(bool disabled);
    bool Over() const { return m_over; }
    const CQplBmp& Strip() const { return m_strip; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawItem(DRAWITEMSTRUCT* item) override;
    BOOL OnEraseBkgnd(HDC) override { return TRUE; }   // the picture below shows where the slice is transparent
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseHover(UINT flags, POINT point) override;
    void OnMouseLeave() override;

private:
    CQplBmp m_strip;
    kvgdi::ARGB m_transparent = 0xFFFFFF;
    bool m_tracking = false;
    bool m_over = false;
    bool m_disabledMark = false;
};

}  // namespace updater
