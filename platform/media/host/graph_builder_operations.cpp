// The host's own graph operations, in terms of pins and the graph's Connect.
#include <algorithm>
#include <functional>
#include <vector>

#include "karvo/media/graph_host.h"

namespace {

bool Connected(IPin* pin) {
    IPin* other = nullptr;
    if (FAILED(pin->ConnectedTo(&other)) || !other) return false;
    other->Release();
    return true;
}

// Calls visit with each pin of filter in order (no reference kept) until it returns true.
bool AnyPin(IBaseFilter* filter, const std::function<bool(IPin*)>& visit) {
    int count = 0;
    filter->GetPinCount(&count);
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        if (filter->GetPin(i, &pin) != S_OK || !pin) continue;
        const bool done = visit(pin);
        pin->Release();
        if (done) return true;
    }
    return false;
}

bool Direction(IPin* pin, PIN_DIRECTION wanted) {
    PIN_DIRECTION direction;
    return SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted;
}

}  // namespace

HRESULT CFGManager::IsPinDirection(IPin* pin, PIN_DIRECTION direction) {
    if (!pin) return E_POINTER;
    return Direction(pin, direction) ? S_OK : S_FALSE;
}

HRESULT CFGManager::IsPinConnected(IPin* pin) {
    if (!pin) return E_POINTER;
    return Connected(pin) ? S_OK : S_FALSE;
}

HRESULT CFGManager::ConnectPinToFilter(IPin* output, IBaseFilter* filter) {
    if (!output || !filter) return E_POINTER;
    if (!Direction(output, PINDIR_OUTPUT)) return MEDIA_E_INVALID_DIRECTION;
    if (Connected(output)) return MEDIA_E_ALREADY_CONNECTED;
    const bool connected = AnyPin(filter, [&](IPin* input) {
        return Direction(input, PINDIR_INPUT) && !Connected(input) && SUCCEEDED(Connect(output, input));
    });
    return connected ? S_OK : MEDIA_E_CANNOT_CONNECT;
}

HRESULT CFGManager::ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream) {
    if (!upstream || !downstream) return E_POINTER;
    const bool connected = AnyPin(upstream, [&](IPin* output) {
        return Direction(output, PINDIR_OUTPUT) && !Connected(output) && SUCCEEDED(ConnectPinToFilter(output, downstream));
    });
    return connected ? S_OK : MEDIA_E_CANNOT_CONNECT;
}

HRESULT CFGManager::RemoveDownstream(IBaseFilter* filter) {
    if (!filter) return E_POINTER;
    // The filters below, each once, gathered before any is removed.
    std::vector<IBaseFilter*> below;
    std::function<void(IBaseFilter*)> gather = [&](IBaseFilter* from) {
        AnyPin(from, [&](IPin* output) {
            IPin* input = nullptr;
            if (!Direction(output, PINDIR_OUTPUT) || FAILED(output->ConnectedTo(&input)) || !input) return false;
            PIN_INFO info{};
            if (SUCCEEDED(input->QueryPinInfo(&info)) && info.pFilter) {
                if (info.pFilter != filter && std::find(below.begin(), below.end(), info.pFilter) == below.end() && below.size() < 256) {
                    below.push_back(info.pFilter);
                    gather(info.pFilter);
                } else {
                    info.pFilter->Release();
                }
            }
            input->Release();
            return false;
        });
    };
    gather(filter);
    HRESULT result = S_OK;
    for (IBaseFilter* each : below) {
        if (FAILED(RemoveFilter(each))) result = S_FALSE;
        each->Release();
    }
    return result;
}

HRESULT CFGManager::PrepareSourceFilter(IBaseFilter* filter) { return filter ? S_OK : E_POINTER; }

HRESULT CFGManager::FindGraphInterface(REFIID iid, void** object, BOOL pins) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (SUCCEEDED(QueryInterface(iid, object)) && *object) return S_OK;
    *object = nullptr;
    int count = 0;
    GetFilterCount(&count);
    for (int i = 0; i < count && !*object; ++i) {
        IBaseFilter* filter = nullptr;
        if (GetFilter(i, &filter) != S_OK) continue;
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

IPin* ShowUtil::GetFirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
    if (!filter) return nullptr;
    IPin* first = nullptr;
    AnyPin(filter, [&](IPin* pin) {
        if (!Direction(pin, direction)) return false;
        first = pin;
        first->AddRef();
        return true;
    });
    return first;
}
