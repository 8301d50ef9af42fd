// The graph-side interfaces that programs call: building a graph, running it, its
// events, and the WMV writer with its profiles.
#pragma once

#include "karvo/media/interfaces.h"

using OAHWND = LONG_PTR;        // a window handle as the window layer hands it out
using OAFilterState = long;     // a FILTER_STATE

struct IFilterGraph : IUnknown {
    // name may be null; a name in use gets " 0001", " 0002", ... appended.
    virtual HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT FindFilterByName(const wchar_t* name, IBaseFilter** filter) = 0;
    // Connects exactly these two pins, with type when given; nothing is inserted.
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const karvo::media::MediaType* type) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT GetFilterCount(int* count) = 0;
    virtual HRESULT GetFilter(int index, IBaseFilter** filter) = 0;

protected:
    ~IFilterGraph() = default;
};

struct IGraphBuilder : IFilterGraph {
    // Connects directly, else through a colour converter the graph inserts.
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    // Renders a video output pin (through a converter in the graph when needed); audio
    // pins are not rendered.
    virtual HRESULT Render(IPin* output) = 0;
    // S_OK, MEDIA_S_PARTIAL_RENDER when some pins rendered, or a failure.
    virtual HRESULT RenderFile(const wchar_t* file, const wchar_t* playList) = 0;
    virtual HRESULT AddSourceFilter(const wchar_t* file, const wchar_t* name, IBaseFilter** filter) = 0;

protected:
    ~IGraphBuilder() = default;
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    // S_FALSE while a clocked sink has not cued yet; GetState waits for it.
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT StopWhenReady() = 0;
    virtual HRESULT GetState(long timeoutMs, OAFilterState* state) = 0;

protected:
    ~IMediaControl() = default;
};

struct IMediaEvent : IUnknown {
    // The next event, waiting up to timeoutMs (negative: no limit); E_ABORT when none.
    virtual HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs) = 0;
    // Waits for EC_COMPLETE, EC_USERABORT or EC_ERRORABORT of this run: S_OK with the
    // code, E_ABORT (code 0) when the time ran out, MEDIA_E_WRONG_STATE when stopped.
    virtual HRESULT WaitForCompletion(long timeoutMs, long* code) = 0;
    virtual HRESULT FreeEventParams(long code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEvent() = default;
};

struct IMediaEventEx : IMediaEvent {
    // Each queued event posts message (wParam 0, lParam instance) to window; window 0
    // stops the posting.
    virtual HRESULT SetNotifyWindow(OAHWND window, long message, LONG_PTR instance) = 0;

protected:
    ~IMediaEventEx() = default;
};

struct IFileSinkFilter : IUnknown {
    virtual HRESULT SetFileName(const wchar_t* fileName, const karvo::media::MediaType* type) = 0;

protected:
    ~IFileSinkFilter() = default;
};

struct IWMProfile;

struct IConfigAsfWriter : IUnknown {
    virtual HRESULT ConfigureFilterUsingProfile(IWMProfile* profile) = 0;
    virtual HRESULT GetCurrentProfile(IWMProfile** profile) = 0;

protected:
    ~IConfigAsfWriter() = default;
};

inline constexpr DWORD AM_CONFIGASFWRITER_PARAM_AUTOINDEX = 1;
inline constexpr DWORD AM_CONFIGASFWRITER_PARAM_MULTIPASS = 2;
inline constexpr DWORD AM_CONFIGASFWRITER_PARAM_DONTCOMPRESS = 3;

struct IConfigAsfWriter2 : IConfigAsfWriter {
    virtual HRESULT SetParam(DWORD param, DWORD value1, DWORD value2) = 0;
    virtual HRESULT GetParam(DWORD param, DWORD* value1, DWORD* value2) = 0;

protected:
    ~IConfigAsfWriter2() = default;
};

enum class WmStreamKind { Audio, Video };

// One stream of a profile, as validated by the reader.
struct WmStreamInfo {
    WmStreamKind kind = WmStreamKind::Video;
    GUID subtype = GUID_NULL;          // the profile's codec id
    uint32_t bitRate = 0;              // bits per second
    // Video
    int width = 0;
    int height = 0;
    REFERENCE_TIME frameDuration = 0;      // 100 ns
    REFERENCE_TIME keyFrameSpacing = 0;    // 100 ns
    // Audio
    int sampleRate = 0;
    int channels = 0;
};

struct IWMProfile : IUnknown {
    virtual HRESULT GetStreamCount(DWORD* count) = 0;
    virtual HRESULT GetStreamInfo(DWORD index, WmStreamInfo* info) = 0;

protected:
    ~IWMProfile() = default;
};

struct IWMProfileManager : IUnknown {
    // A zero-terminated UTF-16 profile document; MEDIA_E_BAD_PROFILE for anything the
    // reader does not accept.
    virtual HRESULT LoadProfileByData(const char16_t* profile, IWMProfile** result) = 0;

protected:
    ~IWMProfileManager() = default;
};

HRESULT WMCreateProfileManager(IWMProfileManager** manager);

inline constexpr IID IID_IFilterGraph = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000001");
inline constexpr IID IID_IGraphBuilder = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000002");
inline constexpr IID IID_IMediaControl = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000003");
inline constexpr IID IID_IMediaEvent = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000004");
inline constexpr IID IID_IMediaEventEx = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000005");
inline constexpr IID IID_IFileSinkFilter = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000006");
inline constexpr IID IID_IConfigAsfWriter = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000007");
inline constexpr IID IID_IConfigAsfWriter2 = kvcom::GuidLiteral("7989CCAA-53F0-44F0-884A-F3B03F6AE066");
inline constexpr IID IID_IWMProfile = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000008");
inline constexpr IID IID_IWMProfileManager = kvcom::GuidLiteral("6B6A7E31-4C1D-4F2A-9B53-000000000009");
