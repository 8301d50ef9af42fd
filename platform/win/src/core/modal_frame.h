// One modal loop of a thread: the stack of frames lets an outer EndModalLoop wait for
// the inner loops and a quit end them all.
#pragma once

#include "kvwin/types.h"

class QEventLoop;

namespace kvwin::detail {

struct ModalFrame {
    HWND hwnd = nullptr;          // null for the thread's own message loop
    QEventLoop* loop = nullptr;
    int result = 0;
    bool ended = false;
    bool quit = false;
};

void EndFrameForQuit(ModalFrame& frame);

}  // namespace kvwin::detail
