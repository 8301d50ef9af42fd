/*
 * Lists the video capture devices and shows a camera's live picture inside a host window through a
 * DirectShow filter graph. EnumVideoCaptureDevices gives the names. StartPreview takes down any
 * earlier graph, creates the graph and its builder, binds the chosen device as the source filter,
 * renders its stream and then fits the video window into the host. ReleaseGraph undoes all of it,
 * and both a new start and the destructor go through it. COM is started by the CCaptureVideo
 * constructor and has to outlive every interface pointer the object holds.
 */
#include "lobby/capture_video.h"

#include "karvo/media/filter_graph.h"
#include "karvo/media/media_ids.h"
#include "karvo/media/media_window_hooks.h"
#include "kvcom/co_create.h"
#include "kvcom/variant.h"
#include "kvwin/keys.h"
#include "kvwin/msgbox.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobby/page_resources.h"

namespace lobby {
namespace {

// A positive value does not count as FAILED, so StartPreview can return three kinds of result: 0
// for a running preview, 1 for no such device (without a message box) and a negative HRESULT for a
// failure it has reported.
constexpr int kNoDevice = 1;

// Takes the pointer by reference and nulls it, so releasing the same member twice does nothing the
// second time; ReleaseGraph relies on this.
template <class Interface>
void Release(Interface*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// The media classes and the video window's surfaces, once per program.
void PrepareMedia() {
    // A function-local static is initialised on the first call only, which makes later calls free
    // of any registration.
    static const bool prepared = [] {
        karvo::media::RegisterMediaClasses();
        karvo::media::RegisterMediaWindowHooks();
        return true;
    }();
    (void)prepared;
}

// The video input category's devices, or null (and the result) when it cannot be listed.
IEnumMoniker* VideoDevices(HRESULT& result) {
    ICreateDevEnum* devices = nullptr;
    result = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                              reinterpret_cast<void**>(&devices));
    if (FAILED(result) || devices == nullptr) return nullptr;
    IEnumMoniker* list = nullptr;
    result = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &list, 0);
    devices->Release();
    // An empty category answers S_FALSE with no enumerator, which SUCCEEDED would accept;
    // comparing with S_OK turns it into the null return.
    if (result != S_OK) {
        Release(list);
        return nullptr;
    }
    return list;
}

bool FriendlyName(IMoniker* moniker, std::wstring& name) {
    IPropertyBag* bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) ||
        bag == nullptr) {
        return false;
    }
    VARIANT value;
    VariantInit(&value);
    // The text is copied out before VariantClear frees the string. A null BSTR counts as an empty
    // name that was read, while a value of another type makes the function return false.
    const bool read = bag->Read(L"FriendlyName", &value, nullptr) == S_OK && value.vt == VT_BSTR;
    if (read) name = value.bstrVal != nullptr ? value.bstrVal : L"";
    VariantClear(&value);
    bag->Release();
    return read;
}

}  // namespace

// Appends to the names and leaves those already there. A device whose name cannot be read adds
// nothing, and the result is true only when at least one name was added.
bool EnumVideoCaptureDevices(std::vector<std::wstring>& names) {
    PrepareMedia();
    HRESULT result = S_OK;
    IEnumMoniker* list = VideoDevices(result);
    if (list == nullptr) return false;
    bool any = false;
    list->Reset();
    IMoniker* moniker = nullptr;
    while (list->Next(1, &moniker, nullptr) == S_OK) {
        std::wstring name;
        if (FriendlyName(moniker, name)) {
            names.push_back(name);
            any = true;
        }
        Release(moniker);
    }
    list->Release();
    return any;
}

CCaptureVideo::CCaptureVideo() {
    PrepareMedia();
    // S_FALSE, for a thread where COM already runs, also succeeds and also needs its
    // CoUninitialize. A failed start must not be balanced, hence the flag.
    if (SUCCEEDED(CoInitialize(nullptr))) {
        m_comStarted = true;
    } else {
        AfxMessageBox(L"CoInitialize Failed!\r\n");
    }
}

// The interfaces go first: releasing them after CoUninitialize would call into COM servers that
// may already be unloaded.
CCaptureVideo::~CCaptureVideo() {
    ReleaseGraph();
    if (m_comStarted) CoUninitialize();
}

// Works on a half-built graph too, since each pointer is tested. The graph is stopped, then the
// video window is hidden and detached from its owner while its interface is still held; a window
// left owned would go on passing messages to the host.
void CCaptureVideo::ReleaseGraph() {
    if (m_control != nullptr) m_control->Stop();
    if (m_videoWindow != nullptr) {
        m_videoWindow->put_Visible(OAFALSE);
        m_videoWindow->put_Owner(0);
    }
    Release(m_videoWindow);
    Release(m_builder);
    Release(m_control);
    Release(m_graph);
    Release(m_capture);
    m_running = false;
    m_owner = nullptr;
}

// Counts through the enumerator to the wanted place: for index 2 two monikers are released and the
// third is bound into m_capture. A negative index, an empty category or an index past the end
// gives kNoDevice.
HRESULT CCaptureVideo::BindDevice(int deviceIndex) {
    if (deviceIndex < 0) return kNoDevice;
    HRESULT result = S_OK;
    IEnumMoniker* list = VideoDevices(result);
    if (list == nullptr) return kNoDevice;
    list->Reset();
    IMoniker* moniker = nullptr;
    int position = 0;
    bool reached = false;
    while (list->Next(1, &moniker, nullptr) == S_OK) {
        if (position++ == deviceIndex) {
            reached = true;
            std::wstring name;
            // A device whose name cannot be read, or which does not open, leaves no filter:
            // the graph then cannot be built, which is reported below.
            if (FriendlyName(moniker, name)) {
                // m_capture keeps its own reference to the filter, so the moniker and the
                // enumerator can be released right away.
                moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&m_capture));
            }
            Release(moniker);
            break;
        }
        Release(moniker);
    }
    list->Release();
    return reached ? S_OK : kNoDevice;
}

// Can be called again to change the camera, because it starts from an empty state. When it returns
// early, whatever was created so far stays in the members until the next ReleaseGraph.
int CCaptureVideo::StartPreview(int deviceIndex, HWND host) {
    ReleaseGraph();
    HRESULT result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&m_graph));
    if (SUCCEEDED(result)) {
        result = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                                  reinterpret_cast<void**>(&m_builder));
    }
    if (SUCCEEDED(result)) {
        // The builder must know the graph before RenderStream, which adds and connects the filters
        // in it.
        m_builder->SetFiltergraph(m_graph);
        result = m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    }
    if (SUCCEEDED(result)) result = m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&m_videoWindow));
    // The graph answers for its video window only once it has a renderer; that part of
    // the check waits until the stream is rendered.
    if (FAILED(result) && result != E_NOINTERFACE) {
        AfxMessageBox(L"Failed to get video interfaces!");
        return static_cast<int>(result);
    }

    if (BindDevice(deviceIndex) == kNoDevice) return kNoDevice;

    result = m_graph->AddFilter(m_capture, L"Capture Filter");
    if (SUCCEEDED(result)) {
        // The preview pin is tried first and the capture pin only when that fails. With no
        // renderer named, the graph builder picks the default one, and this is what brings the
        // video window into being.
        result = m_builder->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, m_capture, nullptr, nullptr);
        if (FAILED(result)) {
            result = m_builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, m_capture, nullptr, nullptr);
        }
    }
    if (FAILED(result)) {
        AfxMessageBox(L"Can’t build the graph");
        return static_cast<int>(result);
    }

    m_owner = host;
    // The second attempt at the interface, made now that a renderer exists; it is skipped when the
    // first query already succeeded.
    if (m_videoWindow == nullptr) {
        result = m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&m_videoWindow));
        if (FAILED(result)) {
            AfxMessageBox(L"Failed to get video interfaces!");
            return static_cast<int>(result);
        }
    }
    // The video becomes a child of the host, so its position is in the host's client coordinates
    // and 0, 0 with the client's right and bottom fills it. If either call fails the placing is
    // skipped and the graph is still run.
    if (SUCCEEDED(m_videoWindow->put_Owner(reinterpret_cast<OAHWND>(host))) &&
        SUCCEEDED(m_videoWindow->put_WindowStyle(long(WS_CHILD | WS_CLIPCHILDREN)))) {
        RECT client{};
        ::GetClientRect(host, &client);
        m_videoWindow->SetWindowPosition(0, 0, client.right, client.bottom);
        m_videoWindow->put_Visible(OATRUE);
    }

    // Run may answer S_FALSE while the filters are still starting, so only a FAILED result is
    // treated as an error.
    result = m_control->Run();
    if (FAILED(result)) {
        AfxMessageBox(L"Couldn’t run the graph!");
        return static_cast<int>(result);
    }
    m_running = true;
    return 0;
}

CVideoCapture::CVideoCapture(kvwin::Wnd* page) : kvwin::Dialog(IDD_VIDEO_CAPTURE, page) { RegisterPageResources(); }

// Swallows Enter and Escape, which the dialog would otherwise take as OK and Cancel and close the
// preview.
BOOL CVideoCapture::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) return TRUE;
    return kvwin::Dialog::PreTranslateMessage(message);
}

}  // namespace lobby
