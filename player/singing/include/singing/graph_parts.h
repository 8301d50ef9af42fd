// What the graphs of the player share: built-in filters, pins by position, the members
// the background video player and the media preview query and place once the filters are
// connected, and the recording's lyrics handed to the lyric blend filter (the preview's
// and the music video's).
#pragma once

#include <string>

#include "karvo/media/graph_host.h"
#include "kvwin/types.h"

namespace kvgdi {
class Font;
}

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

// Hands the lyric file (a missing or damaged one is an empty document: no lyrics and no
// title), the skin's small beat picture, the font, the title and the colours to a lyric
// blend filter: S_OK, or S_FALSE when the filter is no lyric overlay. The filter keeps
// the font, which must outlive its graph.
HRESULT SetupLyricOverlay(IBaseFilter* filter, const std::wstring& lyricPath, const kvgdi::Font& font);

inline OAHWND AsOaWindow(HWND window) { return reinterpret_cast<OAHWND>(window); }

}  // namespace singing
