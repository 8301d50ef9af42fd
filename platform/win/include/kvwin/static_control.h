// The standard static control ("Static"): a text that draws itself and, without
// SS_NOTIFY, lets the mouse through to its parent.
#pragma once

#include "kvwin/wnd.h"

namespace kvwin {

class Static : public Wnd {
public:
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, Wnd* parent, UINT id = 0xFFFF);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace kvwin
