// The graph's side of the notify hook.
#pragma once

#include "karvo/media/filter_graph.h"

namespace karvo::media {

// Posts message (wParam 0, lParam instance) to window through the registered poster.
void PostNotify(OAHWND window, long message, LONG_PTR instance);

}  // namespace karvo::media
