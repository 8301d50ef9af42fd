/*
 * Walks a filter graph upstream from an input pin until a connected output pin offers
 * IMediaSeeking. The interface comes back with the reference QueryInterface added, so the caller
 * releases it; null means none was found.
 */
#include "karvo/media/seeking_helpers.h"

namespace karvo::media {

namespace {

IMediaSeeking* Search(IPin* inputPin, int depth) {
    // Depths 0 to 16 are searched and 17 gives null, which ends the recursion even if the
    // connections form a loop.
    if (!inputPin || depth > 16) return nullptr;
    IPin* output = nullptr;
    if (FAILED(inputPin->ConnectedTo(&output)) || !output) return nullptr;
    IMediaSeeking* seeking = nullptr;
    if (FAILED(output->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) {
        seeking = nullptr;
        PIN_INFO info{};
        if (SUCCEEDED(output->QueryPinInfo(&info)) && info.pFilter) {
            int count = 0;
            info.pFilter->GetPinCount(&count);
            for (int i = 0; i < count && !seeking; ++i) {
                IPin* pin = nullptr;
                if (info.pFilter->GetPin(i, &pin) != S_OK) continue;
                PIN_DIRECTION direction;
                pin->QueryDirection(&direction);
                if (direction == PINDIR_INPUT) seeking = Search(pin, depth + 1);
                pin->Release();
            }
            info.pFilter->Release();
        }
    }
    output->Release();
    return seeking;
}

}  // namespace

IMediaSeeking* FindUpstreamSeeking(IPin* inputPin) { return Search(inputPin, 0); }

}  // namespace karvo::media
