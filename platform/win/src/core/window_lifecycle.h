// Making and ending windows: handle registration, the creation and destruction message
// sequences, and what happens to windows whose thread or application ends.
#pragma once

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

class ThreadContext;

struct CreateParams {
    DWORD exStyle;
    const wchar_t* className;
    const wchar_t* windowName;
    DWORD style;
    int x;
    int y;
    int width;
    int height;
    HWND parent;
    UINT id;
    void* createParam;
};

BOOL CreateWindowFor(Wnd& wnd, const CreateParams& params);
BOOL DestroyWindowOf(Wnd& wnd);

// The thread ended: its windows lose their handles without further messages.
void ForgetThreadWindows(ThreadContext& context);
// QApplication is being destroyed: widgets and Qt objects of the GUI thread go now.
void OnApplicationEnding();

}  // namespace kvwin::detail
