// The graph host the player builds its background and preview graphs with: graph
// managers made under settings objects, their IGraphBuilder2, and ShowUtil's pin helper.
//
//   CFGManagerPlayer* manager = new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings, hostWindow);
//   IGraphBuilder2* graph = nullptr;
//   manager->QueryInterface(IID_IGraphBuilder2, (void**)&graph);   // the one reference; its release ends the manager
#pragma once

#include <map>
#include <string>

#include "karvo/media/capture_interfaces.h"
#include "karvo/media/graph_interfaces.h"
#include "karvo/media/video_interfaces.h"

namespace karvo::media {
class FilterGraph;
}

// ---- settings ----

// Settings a graph manager is made under. Nothing is kept in a registry here: loading
// and saving succeed and change nothing.
class ISets {
public:
    virtual ~ISets() = default;
    virtual int SaveToREG(const wchar_t* key) = 0;
    virtual int LoadFromREG(const wchar_t* key) = 0;
};

class CRenderSets : public ISets {
public:
    // Which video renderer a graph would pick (the player sets 6). There is one renderer
    // here, whatever it says.
    int m_videoRendererKind = 0;

    static const wchar_t* GetTypeName() { return L"CRenderSets"; }
    int SaveToREG(const wchar_t* key) override;
    int LoadFromREG(const wchar_t* key) override;
};

class CSubPicSets : public ISets {
public:
    static const wchar_t* GetTypeName() { return L"CSubPicSets"; }
    int SaveToREG(const wchar_t* key) override;
    int LoadFromREG(const wchar_t* key) override;
};

class CAudioSets : public ISets {
public:
    static const wchar_t* GetTypeName() { return L"CAudioSets"; }
    int SaveToREG(const wchar_t* key) override;
    int LoadFromREG(const wchar_t* key) override;
};

class CFilterSets : public ISets {
public:
    static const wchar_t* GetTypeName() { return L"CFilterSets"; }
    int SaveToREG(const wchar_t* key) override;
    int LoadFromREG(const wchar_t* key) override;
};

// From a settings type name to its object; the caller owns the objects.
using SetsMap = std::map<std::wstring, ISets*>;

// ---- interfaces ----

// A video presenter a graph may offer through FindGraphInterface. None exists here, so
// callers position the video through IBasicVideo and IVideoWindow.
struct IVideoPresenter : IUnknown {
    virtual HRESULT Reserved() = 0;
    virtual SIZE GetVideoSize(bool adjusted) = 0;
    virtual HRESULT SetPosition(RECT window, RECT video) = 0;
    virtual HRESULT Paint(bool all) = 0;

protected:
    ~IVideoPresenter() = default;
};

struct IGraphBuilder2 : IGraphBuilder {
    // S_OK when the pin is of the direction (connected), S_FALSE when not.
    virtual HRESULT IsPinDirection(IPin* pin, PIN_DIRECTION direction) = 0;
    virtual HRESULT IsPinConnected(IPin* pin) = 0;
    // Connects the output pin to the first unconnected input of filter that takes it
    // (through a converter when needed); MEDIA_E_CANNOT_CONNECT when none does.
    virtual HRESULT ConnectPinToFilter(IPin* output, IBaseFilter* filter) = 0;
    // The first unconnected output of upstream that connects to downstream.
    virtual HRESULT ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream) = 0;
    // Removes every filter downstream of filter's outputs.
    virtual HRESULT RemoveDownstream(IBaseFilter* filter) = 0;
    // Readies a source just added; nothing needs doing here: S_OK.
    virtual HRESULT PrepareSourceFilter(IBaseFilter* filter) = 0;
    // The first of the graph, its filters and (with pins) their pins that has the
    // interface, with a reference; E_NOINTERFACE and null when none has.
    virtual HRESULT FindGraphInterface(REFIID iid, void** object, BOOL pins) = 0;

protected:
    ~IGraphBuilder2() = default;
};

inline constexpr IID IID_IGraphBuilder2 = kvcom::GuidLiteral("6B6A7E34-4C1D-4F2A-9B53-000000000001");
inline constexpr IID IID_IVideoPresenter = kvcom::GuidLiteral("CF75B1F0-535C-4074-8869-B15F177F944E");

// ---- graph managers ----

// A filter graph (answering IMediaControl, IMediaEventEx, IMediaSeeking, IVideoWindow and
// IBasicVideo as any graph does) with the host's own operations. Starts with no
// reference; the last release deletes it.
class CFGManager : public IGraphBuilder2, public kvcom::CUnknown {
public:
    CFGManager(const wchar_t* name, IUnknown* outer);
    ~CFGManager() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IFilterGraph, IGraphBuilder
    HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT FindFilterByName(const wchar_t* name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const karvo::media::MediaType* type) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT GetFilterCount(int* count) override;
    HRESULT GetFilter(int index, IBaseFilter** filter) override;
    HRESULT Connect(IPin* output, IPin* input) override;
    HRESULT Render(IPin* output) override;
    HRESULT RenderFile(const wchar_t* file, const wchar_t* playList) override;
    HRESULT AddSourceFilter(const wchar_t* file, const wchar_t* name, IBaseFilter** filter) override;
    // IGraphBuilder2
    HRESULT IsPinDirection(IPin* pin, PIN_DIRECTION direction) override;
    HRESULT IsPinConnected(IPin* pin) override;
    HRESULT ConnectPinToFilter(IPin* output, IBaseFilter* filter) override;
    HRESULT ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream) override;
    HRESULT RemoveDownstream(IBaseFilter* filter) override;
    HRESULT PrepareSourceFilter(IBaseFilter* filter) override;
    HRESULT FindGraphInterface(REFIID iid, void** object, BOOL pins) override;

    const std::wstring& Name() const { return m_name; }

protected:
    // After Render and RenderFile: what the derived manager does with new renderers.
    virtual void RenderersAdded() {}

private:
    const std::wstring m_name;
    karvo::media::FilterGraph* m_graph = nullptr;   // aggregated: it counts its references on us
};

class CFGManagerCustom : public CFGManager {
public:
    CFGManagerCustom(const wchar_t* name, IUnknown* outer) : CFGManager(name, outer) {}
};

// The manager of file and slide-show graphs. Its window becomes the owner of the video
// windows of the renderers Render and RenderFile add. The settings change nothing here
// (there is one renderer and one way to build), so they are not kept.
class CFGManagerPlayer : public CFGManagerCustom {
public:
    CFGManagerPlayer(const wchar_t* name, IUnknown* outer, SetsMap& settings, OAHWND window);

    OAHWND Window() const { return m_window; }

protected:
    void RenderersAdded() override;

private:
    const OAHWND m_window;
};

// The manager of camera graphs.
class CFGManagerCapture : public CFGManagerPlayer {
public:
    CFGManagerCapture(const wchar_t* name, IUnknown* outer, SetsMap& settings, OAHWND window)
        : CFGManagerPlayer(name, outer, settings, window) {}
};

namespace ShowUtil {
// The filter's first pin of the direction, with a reference; null when it has none.
IPin* GetFirstPin(IBaseFilter* filter, PIN_DIRECTION direction);
}  // namespace ShowUtil
