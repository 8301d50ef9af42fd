// The standard button ("Button"): push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons, with the button class's own handling of the mouse, Space and
// the BM_ messages. An owner-drawn button asks its parent to draw it (WM_DRAWITEM, which
// a parent reflects to the button's DrawItem).
#pragma once

#include "kvwin/control_codes.h"
#include "kvwin/wnd.h"

namespace kvwin {

class Button : public Wnd {
public:
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, Wnd* parent, UINT id);

    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL pushed);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void TakeClassState(Wnd& previous) override;

private:
    void Paint();
    void ReleaseAndClick(bool fromKey, POINT point);
    void CheckAutoRadio();
    void Notify(WORD code);
    void Redraw();

    int m_check = 0;
    bool m_pushed = false;   // highlighted (BM_SETSTATE)
    bool m_pressed = false;  // the mouse or Space went down on it
    bool m_focused = false;
};

}  // namespace kvwin
