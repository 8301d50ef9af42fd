// What the background video player and the media preview share around a graph manager:
// built-in filters, pins by position, and the members they query and place once the
// filters are connected.
#pragma once

#include "karvo/media/graph_host.h"
#include "kvwin/types.h"

namespace singing {

// A built-in filter of the media layer (colour converter, Smart Tee, ASF writer), with one
// reference; null when it cannot be made.
IBaseFilter* CreateBuiltinFilter(REFCLSID clsid);

// The index-th output pin of the filter, counted among its output pins only in pin order,
// with a reference; null past the last.
IPin* OutputPinAt(IBaseFilter* filter, int index);
// The filter's first pin of the direction that is not connected, with a reference.
IPin* FirstFreePin(IBaseFilter* filter, PIN_DIRECTION direction);

// Queries the control members from a built graph: media control, media event, basic video,
// video window, and the presenter the graph may offer (null here).
void QueryGraphMembers(IGraphBuilder2* graph, IMediaControl*& control, IMediaEventEx*& events,
                       IBasicVideo*& basicVideo, IVideoWindow*& videoWindow, IVideoPresenter*& presenter);

// The video window as a child (WS_CHILD, WS_CLIPSIBLINGS, WS_CLIPCHILDREN) of owner whose
// input goes to drain.
void AttachVideoWindow(IVideoWindow* videoWindow, HWND owner, HWND drain);

inline OAHWND AsOaWindow(HWND window) { return reinterpret_cast<OAHWND>(window); }

}  // namespace singing
