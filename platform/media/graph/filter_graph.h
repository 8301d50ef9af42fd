// The filter graph manager: filters under unique names, connecting and rendering, one
// steady clock, the states of the whole graph, seeking of its sources and its events.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "graph/graph_events.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/reference_clock.h"
#include "karvo/media/video_interfaces.h"

namespace karvo::media {

class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEventEx,
                          public IMediaSeeking,
                          public IMediaEventSink,
                          public IVideoWindow,
                          public IBasicVideo,
                          public kvcom::CUnknown {
public:
    FilterGraph(IUnknown* outer, HRESULT* hr);
    ~FilterGraph() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IFilterGraph
    HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT FindFilterByName(const wchar_t* name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const MediaType* type) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT GetFilterCount(int* count) override;
    HRESULT GetFilter(int index, IBaseFilter** filter) override;
    // IGraphBuilder
    HRESULT Connect(IPin* output, IPin* input) override;
    HRESULT Render(IPin* output) override;
    HRESULT RenderFile(const wchar_t* file, const wchar_t* playList) override;
    HRESULT AddSourceFilter(const wchar_t* file, const wchar_t* name, IBaseFilter** filter) override;
    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT StopWhenReady() override { return Stop(); }
    HRESULT GetState(long timeoutMs, OAFilterState* state) override;
    // IMediaEventEx
    HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long timeoutMs) override;
    HRESULT WaitForCompletion(long timeoutMs, long* code) override;
    HRESULT FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }
    HRESULT SetNotifyWindow(OAHWND window, long message, LONG_PTR instance) override;
    // IMediaSeeking
    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    // IMediaEventSink
    HRESULT Notify(long code, LONG_PTR param1, LONG_PTR param2) override;
    // IVideoWindow and IBasicVideo: those of the first filter that has them (the video
    // renderer); the graph answers for them only while such a filter is in it.
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT get_Owner(OAHWND* owner) override;
    HRESULT put_WindowStyle(long style) override;
    HRESULT get_WindowStyle(long* style) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT get_MessageDrain(OAHWND* drain) override;
    HRESULT put_Visible(long visible) override;
    HRESULT get_Visible(long* visible) override;
    HRESULT SetWindowPosition(long left, long top, long width, long height) override;
    HRESULT GetWindowPosition(long* left, long* top, long* width, long* height) override;
    HRESULT get_AvgTimePerFrame(REFERENCE_TIME* frameDuration) override;
    HRESULT get_VideoWidth(long* width) override;
    HRESULT get_VideoHeight(long* height) override;
    HRESULT SetSourcePosition(long left, long top, long width, long height) override;
    HRESULT GetSourcePosition(long* left, long* top, long* width, long* height) override;
    HRESULT SetDefaultSourcePosition() override;
    HRESULT SetDestinationPosition(long left, long top, long width, long height) override;
    HRESULT GetDestinationPosition(long* left, long* top, long* width, long* height) override;
    HRESULT SetDefaultDestinationPosition() override;
    HRESULT GetVideoSize(long* width, long* height) override;

private:
    struct Member {
        IBaseFilter* filter;   // with a reference
        std::wstring name;
    };

    int IndexOf(IBaseFilter* filter) const;
    std::wstring UniqueName(const wchar_t* wanted) const;
    bool InGraph(IPin* pin) const;
    // The filters ordered so that each comes after every filter downstream of it.
    std::vector<IBaseFilter*> DownstreamFirst() const;
    // Sinks that count towards EC_COMPLETE: renderers with a connected input.
    int CountingSinks() const;
    bool HasClockedSink() const;
    // The seeking of every source pin (with references; the caller releases them).
    std::vector<IMediaSeeking*> SourceSeekings() const;

    // The largest value of get over the sources; E_NOTIMPL when no source answers.
    HRESULT LargestOfSources(HRESULT (IMediaSeeking::*get)(LONGLONG*), LONGLONG* value);
    HRESULT PauseFilters();
    HRESULT RunFilters();
    void StopFilters();
    REFERENCE_TIME StreamTime() const;
    REFERENCE_TIME CurrentPosition();
    HRESULT ConnectThroughConverter(IPin* output, IPin* input);
    HRESULT RenderThroughExistingConverter(IPin* output);
    HRESULT RenderThroughConverter(IPin* output, IBaseFilter* converter);
    HRESULT AddRenderer(IPin* upstream);
    // The interface (with a reference) of the first filter that has it, or null.
    void* FirstFilterWith(REFIID iid) const;
    template <class Interface, class Call>
    HRESULT ForwardTo(REFIID iid, Call call);

    mutable std::recursive_mutex m_graphLock;   // membership, connections, state and seeking
    std::vector<Member> m_members;              // guarded by m_graphLock
    SystemClock* m_clock = nullptr;             // with a reference
    FILTER_STATE m_state = State_Stopped;       // guarded by m_graphLock
    REFERENCE_TIME m_startTime = 0;             // guarded by m_graphLock: clock time of stream time 0
    REFERENCE_TIME m_pausedStreamTime = 0;      // guarded by m_graphLock: stream time when paused
    REFERENCE_TIME m_segmentStart = 0;          // guarded by m_graphLock: media time of stream time 0
    GraphEvents m_events;
};

}  // namespace karvo::media
