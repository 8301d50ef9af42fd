// What the graph takes from outside itself: the notify poster, the video renderer that
// Render makes, and the opener of source files.
#pragma once

#include <functional>

#include "karvo/media/filter_graph.h"

namespace karvo::media {

// Posts message (wParam 0, lParam instance) to window through the registered poster.
void PostNotify(OAHWND window, long message, LONG_PTR instance);

// A new video renderer (one reference) from the registered factory, or by default a
// clocked null renderer.
HRESULT MakeVideoRenderer(IBaseFilter** renderer);

// Opens a source filter for a file (one reference). The file source registers itself;
// until then a file that exists is an unknown type.
using FileSourceOpener = std::function<HRESULT(const wchar_t* path, IBaseFilter** filter)>;
void SetFileSourceOpener(FileSourceOpener opener);
HRESULT OpenFileSource(const wchar_t* path, IBaseFilter** filter);

}  // namespace karvo::media
