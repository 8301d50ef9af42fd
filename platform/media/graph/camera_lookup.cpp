// The camera lookup of the background video player: devices in the enumerator's order,
// counted from 0, bound to their source filters.
#include "karvo/media/capture_interfaces.h"
#include "karvo/media/filter_graph.h"

namespace {

// The caller owns the returned list and must release it. The call is compared with S_OK because
// the enumerator reports an empty category as S_FALSE, which SUCCEEDED would let through without a
// list.
IEnumMoniker* VideoInputDevices() {
    ICreateDevEnum* devices = nullptr;
    if (FAILED(karvo::media::CreateBuiltin(CLSID_SystemDeviceEnum, nullptr, IID_ICreateDevEnum,
                                           reinterpret_cast<void**>(&devices)))) {
        return nullptr;
    }
    IEnumMoniker* list = nullptr;
    if (devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &list, 0) != S_OK) list = nullptr;
    devices->Release();
    return list;
}

IBaseFilter* Bind(IMoniker* moniker) {
    IBaseFilter* filter = nullptr;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)))) return nullptr;
    return filter;
}

}  // namespace

HRESULT FindCaptureDeviceByIndex(int index, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    IEnumMoniker* list = VideoInputDevices();
    if (!list) return E_FAIL;
    IMoniker* moniker = nullptr;
    for (int position = 0; !*filter && list->Next(1, &moniker, nullptr) == S_OK; ++position) {
        // With index 2, the first two monikers are released unbound and the third is bound. A
        // negative index matches no position, so the walk ends in E_FAIL.
        if (position == index) *filter = Bind(moniker);
        moniker->Release();
        if (position == index) break;
    }
    list->Release();
    return *filter ? S_OK : E_FAIL;
}

HRESULT FindFirstCaptureDevice(IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    IEnumMoniker* list = VideoInputDevices();
    if (!list) return E_FAIL;
    list->Reset();
    IMoniker* moniker = nullptr;
    // A device that fails to bind is passed over, so the result can differ from the device at
    // index 0.
    while (!*filter && list->Next(1, &moniker, nullptr) == S_OK) {
        *filter = Bind(moniker);
        moniker->Release();
    }
    list->Release();
    return *filter ? S_OK : E_FAIL;
}

// Binds a device and lets it go again, so one that is listed but cannot be bound does not count.
bool HasVideoCaptureDevice() {
    IBaseFilter* filter = nullptr;
    if (FAILED(FindFirstCaptureDevice(&filter))) return false;
    filter->Release();
    return true;
}
