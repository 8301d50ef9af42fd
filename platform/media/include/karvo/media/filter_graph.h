// Making graphs and the media layer's built-in classes, and the one hook the window
// layer fills: how a graph posts its event message to a notify window.
#pragma once

#include <functional>

#include "karvo/media/graph_interfaces.h"

namespace karvo::media {

// Posts message (wParam, lParam) to window from any thread, as PostMessage does. The
// window layer registers it at start-up; without one, graphs post nothing.
using NotifyPoster = std::function<void(OAHWND window, long message, uintptr_t wParam, LONG_PTR lParam)>;
void SetNotifyPoster(NotifyPoster poster);

// Makes the renderer that Render puts at the end of a video pin (one reference), in
// place of the video renderer; for tests that want a sink of their own. Null restores
// the video renderer.
using VideoRendererFactory = std::function<HRESULT(IBaseFilter** renderer)>;
void SetVideoRendererFactory(VideoRendererFactory factory);

// Makes the filter graph manager (IGraphBuilder, IMediaControl, IMediaEventEx,
// IMediaSeeking, IMediaEventSink).
HRESULT CreateFilterGraph(IUnknown* outer, REFIID iid, void** object);

// The built-in classes by class id: the graph, the Smart Tee, the colour converter, the
// ASF writer, the null renderer, the system device enumerator and the capture graph
// builder. CLASS_E_CLASSNOTAVAILABLE for any other class.
HRESULT CreateBuiltin(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object);

// Lets CoCreateInstance make the built-in classes; programs call it once at start-up.
void RegisterMediaClasses();

}  // namespace karvo::media
