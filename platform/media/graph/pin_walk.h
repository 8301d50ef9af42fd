// Asking a filter for its pins and a pin about its connection, for the code that builds
// graphs: the graph itself, the capture graph builder and the host's graph managers.
#pragma once

#include <functional>

#include "karvo/media/interfaces.h"

namespace karvo::media {

bool IsConnected(IPin* pin);
bool HasDirection(IPin* pin, PIN_DIRECTION wanted);

// Calls visit with each pin of filter in order (no reference kept) until it returns
// true; true then.
bool AnyPin(IBaseFilter* filter, const std::function<bool(IPin*)>& visit);

// The first pin of the direction (unconnected only, when asked), with a reference; null
// when there is none.
IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly = false);

}  // namespace karvo::media
