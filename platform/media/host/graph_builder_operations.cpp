// The host's own graph operations, in terms of pins and the graph's Connect.
#include <algorithm>
#include <functional>
#include <vector>

#include "graph/pin_walk.h"
#include "karvo/media/graph_host.h"

using karvo::media::AnyPin;
using karvo::media::HasDirection;
using karvo::media::IsConnected;

// "No" is S_FALSE, which is a success code, so callers must compare with S_OK and not use
// SUCCEEDED. IsPinConnected answers the same way.
HRESULT CFGManager::IsPinDirection(IPin* pin, PIN_DIRECTION direction) {
    if (!pin) return E_POINTER;
    return HasDirection(pin, direction) ? S_OK : S_FALSE;
}

HRESULT CFGManager::IsPinConnected(IPin* pin) {
    if (!pin) return E_POINTER;
    return IsConnected(pin) ? S_OK : S_FALSE;
}

HRESULT CFGManager::ConnectPinToFilter(IPin* output, IBaseFilter* filter) {
    if (!output || !filter) return E_POINTER;
    if (!HasDirection(output, PINDIR_OUTPUT)) return MEDIA_E_INVALID_DIRECTION;
    if (IsConnected(output)) return MEDIA_E_ALREADY_CONNECTED;
    // Tries the free input pins in order until Connect succeeds. The error of each failed try is
    // dropped, so the caller sees MEDIA_E_CANNOT_CONNECT whatever the reason.
    const bool connected = AnyPin(filter, [&](IPin* input) {
        return HasDirection(input, PINDIR_INPUT) && !IsConnected(input) && SUCCEEDED(Connect(output, input));
    });
    return connected ? S_OK : MEDIA_E_CANNOT_CONNECT;
}

HRESULT CFGManager::ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream) {
    if (!upstream || !downstream) return E_POINTER;
    // Makes at most one link per call: the walk stops at the first free output that
    // ConnectPinToFilter can join to some input of downstream.
    const bool connected = AnyPin(upstream, [&](IPin* output) {
        return HasDirection(output, PINDIR_OUTPUT) && !IsConnected(output) && SUCCEEDED(ConnectPinToFilter(output, downstream));
    });
    return connected ? S_OK : MEDIA_E_CANNOT_CONNECT;
}

HRESULT CFGManager::RemoveDownstream(IBaseFilter* filter) {
    if (!filter) return E_POINTER;
    // The filters below, each once, gathered before any is removed.
    std::vector<IBaseFilter*> below;
    // A std::function, so that the lambda can call itself by name. With A to B, B to C and A to C,
    // gathering from A stores B, then C through B, and the direct link finds C already listed.
    std::function<void(IBaseFilter*)> gather = [&](IBaseFilter* from) {
        AnyPin(from, [&](IPin* output) {
            IPin* input = nullptr;
            if (!HasDirection(output, PINDIR_OUTPUT) || FAILED(output->ConnectedTo(&input)) || !input) return false;
            PIN_INFO info{};
            if (SUCCEEDED(input->QueryPinInfo(&info)) && info.pFilter) {
                // Skipping the starting filter and those already listed ends the recursion even
                // where connections form a loop. A stored filter keeps the reference from
                // QueryPinInfo until the removal loop; one that is not stored gives it back at
                // once.
                if (info.pFilter != filter && std::find(below.begin(), below.end(), info.pFilter) == below.end() && below.size() < 256) {
                    below.push_back(info.pFilter);
                    gather(info.pFilter);
                } else {
                    info.pFilter->Release();
                }
            }
            input->Release();
            // False keeps AnyPin going, so every output pin is followed.
            return false;
        });
    };
    gather(filter);
    HRESULT result = S_OK;
    for (IBaseFilter* each : below) {
        // A failed removal does not stop the rest; it only turns the result into S_FALSE.
        if (FAILED(RemoveFilter(each))) result = S_FALSE;
        each->Release();
    }
    return result;
}

HRESULT CFGManager::PrepareSourceFilter(IBaseFilter* filter) { return filter ? S_OK : E_POINTER; }

HRESULT CFGManager::FindGraphInterface(REFIID iid, void** object, BOOL pins) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Search order decides which object answers: the manager first, then each filter in graph
    // order, with a filter's pins asked after the filter itself and before the next filter.
    if (SUCCEEDED(QueryInterface(iid, object)) && *object) return S_OK;
    *object = nullptr;
    int count = 0;
    GetFilterCount(&count);
    for (int i = 0; i < count && !*object; ++i) {
        IBaseFilter* filter = nullptr;
        if (GetFilter(i, &filter) != S_OK) continue;
        // Clearing the pointer after a failure matters because the loop conditions read *object as
        // "found".
        if (FAILED(filter->QueryInterface(iid, object))) *object = nullptr;
        if (!*object && pins) {
            AnyPin(filter, [&](IPin* pin) {
                if (FAILED(pin->QueryInterface(iid, object))) *object = nullptr;
                return *object != nullptr;
            });
        }
        filter->Release();
    }
    return *object ? S_OK : E_NOINTERFACE;
}

// ---- settings ----

int CRenderSets::SaveToREG(const wchar_t*) { return 0; }
int CRenderSets::LoadFromREG(const wchar_t*) { return 0; }
int CSubPicSets::SaveToREG(const wchar_t*) { return 0; }
int CSubPicSets::LoadFromREG(const wchar_t*) { return 0; }
int CAudioSets::SaveToREG(const wchar_t*) { return 0; }
int CAudioSets::LoadFromREG(const wchar_t*) { return 0; }
int CFilterSets::SaveToREG(const wchar_t*) { return 0; }
int CFilterSets::LoadFromREG(const wchar_t*) { return 0; }

// Connected pins count too, as unconnectedOnly keeps its default. The caller must release the pin.
IPin* ShowUtil::GetFirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
    return karvo::media::FirstPin(filter, direction);
}
