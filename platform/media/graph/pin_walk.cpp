/*
 * Walks a filter's pins by index and answers simple questions about them, with AnyPin as the loop
 * that FirstPin builds on.
 */
#include "graph/pin_walk.h"

namespace karvo::media {

bool IsConnected(IPin* pin) {
    IPin* other = nullptr;
    if (FAILED(pin->ConnectedTo(&other)) || !other) return false;
    other->Release();
    return true;
}

bool HasDirection(IPin* pin, PIN_DIRECTION wanted) {
    PIN_DIRECTION direction;
    return SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted;
}

bool AnyPin(IBaseFilter* filter, const std::function<bool(IPin*)>& visit) {
    int count = 0;
    filter->GetPinCount(&count);
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        // A pin that cannot be fetched is skipped, and the walk goes on to the next index.
        if (filter->GetPin(i, &pin) != S_OK || !pin) continue;
        const bool done = visit(pin);
        pin->Release();
        if (done) return true;
    }
    return false;
}

IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION direction, bool unconnectedOnly) {
    if (!filter) return nullptr;
    IPin* first = nullptr;
    AnyPin(filter, [&](IPin* pin) {
        if (!HasDirection(pin, direction) || (unconnectedOnly && IsConnected(pin))) return false;
        first = pin;
        // AnyPin releases its own reference after visit returns, so the caller needs this one.
        first->AddRef();
        return true;
    });
    return first;
}

}  // namespace karvo::media
