// The device enumerator: a snapshot of the video input devices handed out as monikers,
// each with a property bag of its names and a bind that opens the device.
#include "graph/device_enumerator.h"

#include <memory>
#include <vector>

#include "source/capture_devices.h"

namespace karvo::media {

namespace {

// Holds its own copy of the device, so a bag can still be read after the moniker that made it is
// gone.
class DevicePropertyBag final : public IPropertyBag, public kvcom::CUnknown {
public:
    explicit DevicePropertyBag(const CaptureDevice& device) : CUnknown(nullptr), m_device(device) {}

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IPropertyBag) return kvcom::GetInterface(static_cast<IPropertyBag*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    HRESULT Read(const wchar_t* name, VARIANT* value, void*) override {
        if (!name || !value) return E_POINTER;
        std::wstring text;
        // Names must match exactly, case included. A fake device answers a request for its
        // DevicePath with the same code as an unknown name.
        if (std::wstring_view(name) == L"FriendlyName") {
            text = m_device.name;
        } else if (std::wstring_view(name) == L"DevicePath" && !m_device.fake) {
            text.assign(m_device.path.begin(), m_device.path.end());   // "/dev/videoN": plain ASCII
        } else {
            return MEDIA_E_NOT_FOUND;
        }
        // The string is made before value is touched, so a failed allocation leaves the caller's
        // VARIANT as it was. On success the caller owns the string and has to free it, for example
        // with VariantClear.
        BSTR copy = SysAllocString(text.c_str());
        if (!copy) return E_OUTOFMEMORY;
        VariantInit(value);   // it came empty: nothing to free
        value->vt = VT_BSTR;
        value->bstrVal = copy;
        return S_OK;
    }
    HRESULT Write(const wchar_t*, VARIANT*) override { return E_NOTIMPL; }

private:
    const CaptureDevice m_device;
};

// Stands for one device of the snapshot. Creating it opens nothing; each BindToObject call binds
// the device anew.
class DeviceMoniker final : public IMoniker, public kvcom::CUnknown {
public:
    explicit DeviceMoniker(CaptureDevice device) : CUnknown(nullptr), m_device(std::move(device)) {}

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IMoniker) return kvcom::GetInterface(static_cast<IMoniker*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        IBaseFilter* filter = nullptr;
        HRESULT hr = BindCaptureDevice(m_device, &filter);
        if (FAILED(hr)) return hr;
        // QueryInterface adds the caller's reference and the release below drops the one from
        // BindCaptureDevice. If the interface is not supported, no reference to the filter is kept
        // here.
        hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    }

    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!(iid == IID_IPropertyBag)) return E_NOINTERFACE;
        auto* bag = new DevicePropertyBag(m_device);
        // There is no release after this, because the reference that GetInterface adds is the one
        // the caller owns.
        return kvcom::GetInterface(static_cast<IPropertyBag*>(bag), object);
    }

private:
    const CaptureDevice m_device;
};

// Walks a constant snapshot that clones share, while each has its own position; a clone starts
// where the original stands. A device plugged in later does not show up, not even after Reset.
class DeviceMonikerList final : public IEnumMoniker, public kvcom::CUnknown {
public:
    explicit DeviceMonikerList(std::shared_ptr<const std::vector<CaptureDevice>> devices, size_t next = 0)
        : CUnknown(nullptr), m_devices(std::move(devices)), m_next(next) {}

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IEnumMoniker) return kvcom::GetInterface(static_cast<IEnumMoniker*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override {
        if (!monikers) return E_POINTER;
        // A caller that asks for several monikers needs fetched to learn how many it got, so null
        // is accepted only for a count of 0 or 1.
        if (count > 1 && !fetched) return E_INVALIDARG;
        ULONG given = 0;
        // With three devices, m_next at 2 and a count of 2, one moniker is handed out, fetched
        // becomes 1 and the result is S_FALSE. Array entries beyond that number are not written.
        while (given < count && m_next < m_devices->size()) {
            auto* moniker = new DeviceMoniker((*m_devices)[m_next++]);
            kvcom::GetInterface(static_cast<IMoniker*>(moniker), reinterpret_cast<void**>(&monikers[given++]));
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // m_next never passes the size, so this cannot wrap around, and limiting the step keeps it
        // so: at position 1 of 3, Skip(5) moves to 3 and returns S_FALSE.
        const size_t left = m_devices->size() - m_next;
        m_next += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMoniker** enumerator) override {
        if (!enumerator) return E_POINTER;
        auto* copy = new DeviceMonikerList(m_devices, m_next);
        return kvcom::GetInterface(static_cast<IEnumMoniker*>(copy), reinterpret_cast<void**>(enumerator));
    }

private:
    const std::shared_ptr<const std::vector<CaptureDevice>> m_devices;
    size_t m_next;   // one caller at a time, as for any enumerator
};

}  // namespace

DeviceEnumerator::DeviceEnumerator(IUnknown* outer, HRESULT* hr) : CUnknown(outer) {
    if (hr) *hr = S_OK;
}

HRESULT DeviceEnumerator::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_ICreateDevEnum) return kvcom::GetInterface(static_cast<ICreateDevEnum*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT DeviceEnumerator::CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator, DWORD) {
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    // S_FALSE with a null list stands both for another category and for no devices. It is a
    // success code, so callers have to compare with S_OK or test the pointer, as VideoInputDevices
    // does.
    if (!(category == CLSID_VideoInputDeviceCategory)) return S_FALSE;
    // The devices are listed anew on each call, so a caller sees a changed set by asking for
    // another enumerator.
    auto devices = std::make_shared<const std::vector<CaptureDevice>>(ListCaptureDevices());
    if (devices->empty()) return S_FALSE;
    auto* list = new DeviceMonikerList(std::move(devices));
    return kvcom::GetInterface(static_cast<IEnumMoniker*>(list), reinterpret_cast<void**>(enumerator));
}

}  // namespace karvo::media
