// What the graph takes from outside itself: the notify poster, the video renderer that
// Render makes, and the opener of source files.
#pragma once

#include <functional>

#include "karvo/media/filter_graph.h"
#include "karvo/media/video_surface.h"

namespace karvo::media {

// Posts message (wParam 0, lParam instance) to window through the registered poster.
void PostNotify(OAHWND window, long message, LONG_PTR instance);

// A new video renderer (one reference) from the registered factory, or by default the
// video renderer.
HRESULT MakeVideoRenderer(IBaseFilter** renderer);

// The surface of a renderer whose owner became owner, from the factory the window side
// registered; null without one.
std::unique_ptr<VideoSurface> MakeVideoSurface(OAHWND owner, std::shared_ptr<VideoPicture> picture);

// Opens a source filter for a file (one reference): the file source, unless a test put
// an opener of its own in its place.
using FileSourceOpener = std::function<HRESULT(const wchar_t* path, IBaseFilter** filter)>;
void SetFileSourceOpener(FileSourceOpener opener);
HRESULT OpenFileSource(const wchar_t* path, IBaseFilter** filter);

}  // namespace karvo::media
