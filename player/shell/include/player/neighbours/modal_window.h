// A neighbour's dialog that the shell runs modally and may address while it runs.
#pragma once

#include "kvwin/types.h"

namespace player {

class ModalWindow {
public:
    virtual ~ModalWindow() = default;
    virtual INT_PTR DoModal() = 0;
    // Null before the modal run and after it.
    virtual HWND GetSafeHwnd() const = 0;
};

}  // namespace player
