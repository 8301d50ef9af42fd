// Cameras: the device enumerator with its monikers and property bags, which lists the
// video input devices in a fixed order and binds one to its source filter, and the
// capture graph builder, which renders a source's pin of a given category.
#pragma once

#include "karvo/media/graph_interfaces.h"
#include "kvcom/variant.h"

struct IBindCtx;

struct IPropertyBag : IUnknown {
    // "FriendlyName" (VT_BSTR) and "DevicePath" (VT_BSTR); MEDIA_E_NOT_FOUND for any other
    // name. value must be VT_EMPTY; the caller clears it.
    virtual HRESULT Read(const wchar_t* name, VARIANT* value, void* errorLog) = 0;
    // The bag is read-only: E_NOTIMPL.
    virtual HRESULT Write(const wchar_t* name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

// One device of a category.
struct IMoniker : IUnknown {
    // IID_IBaseFilter: opens the device as a source filter (one reference). A device that
    // cannot be opened fails to bind (MEDIA_E_CANNOT_CONNECT).
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
    // IID_IPropertyBag: the device's names.
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;

protected:
    ~IMoniker() = default;
};

struct IEnumMoniker : IUnknown {
    // Up to count monikers (each with a reference): S_OK when all came, S_FALSE when fewer.
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** enumerator) = 0;

protected:
    ~IEnumMoniker() = default;
};

struct ICreateDevEnum : IUnknown {
    // The devices of the category as they are now: S_OK with an enumerator, or S_FALSE
    // and null when the category has none (every category but the video input one).
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator, DWORD flags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

// What a source's output pin is for; a pin without it has no category.
struct IPinCategory : IUnknown {
    virtual HRESULT GetCategory(GUID* category) = 0;

protected:
    ~IPinCategory() = default;
};

struct ICaptureGraphBuilder2 : IUnknown {
    // The graph the builder works in (a reference is kept).
    virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;
    virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0;
    // Takes source's first unconnected output pin of the category (any when null) whose
    // first type has the major type (any when null), or source itself when it is a pin,
    // and connects it through compressor (when given) to renderer, or renders it when no
    // renderer is given. MEDIA_E_NOT_FOUND when the source has no such pin.
    virtual HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* compressor,
                                 IBaseFilter* renderer) = 0;
    // The index-th pin of the direction matching category and type (and unconnected when
    // asked), with a reference; MEDIA_E_NOT_FOUND past the last.
    virtual HRESULT FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type,
                            BOOL unconnected, int index, IPin** pin) = 0;

protected:
    ~ICaptureGraphBuilder2() = default;
};

inline constexpr CLSID CLSID_SystemDeviceEnum = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000020");
inline constexpr CLSID CLSID_VideoInputDeviceCategory = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000021");
inline constexpr CLSID CLSID_CaptureGraphBuilder2 = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000022");
inline constexpr CLSID CLSID_CameraSource = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000023");

inline constexpr GUID PIN_CATEGORY_CAPTURE = kvcom::GuidLiteral("6B6A7E12-4C1D-4F2A-9B53-000000000001");
inline constexpr GUID PIN_CATEGORY_PREVIEW = kvcom::GuidLiteral("6B6A7E12-4C1D-4F2A-9B53-000000000002");

inline constexpr IID IID_IPropertyBag = kvcom::GuidLiteral("6B6A7E32-4C1D-4F2A-9B53-000000000001");
inline constexpr IID IID_IMoniker = kvcom::GuidLiteral("6B6A7E32-4C1D-4F2A-9B53-000000000002");
inline constexpr IID IID_IEnumMoniker = kvcom::GuidLiteral("6B6A7E32-4C1D-4F2A-9B53-000000000003");
inline constexpr IID IID_ICreateDevEnum = kvcom::GuidLiteral("6B6A7E32-4C1D-4F2A-9B53-000000000004");
inline constexpr IID IID_IPinCategory = kvcom::GuidLiteral("6B6A7E32-4C1D-4F2A-9B53-000000000005");
inline constexpr IID IID_ICaptureGraphBuilder2 = kvcom::GuidLiteral("6B6A7E32-4C1D-4F2A-9B53-000000000006");

// The camera lookup of the background video player, on the device enumerator.
// The device at index (counting every device from 0), bound; nothing (E_FAIL and null)
// when the index is past the end, the device does not bind, or there is no enumerator.
HRESULT FindCaptureDeviceByIndex(int index, IBaseFilter** filter);
// The first device that binds; nothing (E_FAIL and null) when none does.
HRESULT FindFirstCaptureDevice(IBaseFilter** filter);
// True when a device binds (the filter found is released at once).
bool HasVideoCaptureDevice();
