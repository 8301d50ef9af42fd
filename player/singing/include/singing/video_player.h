// CVidoePlayer: the moving background behind the lyrics. It builds the graphs of a video
// file, the camera or a photo slide show (each also recording into a WMV file) through
// the graph host, and shows their video inside the host control CStaticVideo. Building
// leaves a graph stopped: the play-queue entries run, pause and stop it through
// m_pMediaControl, and the main dialog takes a file graph's events through m_pMediaEvent
// (posted to it as its graph-event message) and loops it with m_pMediaSeeking.
//
// An open or record operation first closes a graph still held, as CloseGraph does, so an
// old graph never keeps its threads or its recording's file open.
#pragma once

#include <string>

#include "karvo/media/graph_host.h"
#include "kvwin/types.h"
#include "singing/graph_settings.h"

class CStaticVideo;

class CVidoePlayer {
public:
    // The graph-event message number the main dialog takes a file graph's events by.
    static constexpr UINT kDefaultGraphEventMessage = 5148;

    CVidoePlayer();
    // Releases the members (the presenter first, the graph last) without stopping the graph.
    virtual ~CVidoePlayer();
    CVidoePlayer(const CVidoePlayer&) = delete;
    CVidoePlayer& operator=(const CVidoePlayer&) = delete;

    // The control that hosts the video (the main dialog sets both pointers).
    void SetHost(CStaticVideo* host) { m_pHost = host; }
    CStaticVideo* GetHost() const { return m_pHost; }
    // A host window served by another object (the main dialog's control 1000): used when
    // no CStaticVideo is set; its owner calls FitVideo after resizing it.
    void SetHostWindow(HWND host) { m_hostWindow = host; }
    // Where a file graph's events are posted (wParam 0, lParam 0): by default the host's
    // parent window with kDefaultGraphEventMessage.
    void SetGraphEventWindow(HWND window, UINT message);

    // A graph of the video file; true when it rendered.
    bool OpenFile(const std::wstring& path);
    // A slide show of count photos (pointers to 640 x 480 bottom-up 24-bit pictures the
    // caller keeps while the graph exists); true when its output rendered. False, holding
    // no graph, when the slide show filter cannot be made.
    bool OpenPhotoShow(void** photos, int count);
    // The slide show, also written into the WMV file at outputPath; true when the preview
    // rendered.
    bool RecordPhotoShow(void** photos, int count, const std::wstring& outputPath);
    // The camera at the index (else the first that opens); false, holding no graph, when
    // none exists.
    bool OpenCamera(int cameraIndex);
    // The camera, also written into the WMV file at outputPath.
    bool RecordCamera(int cameraIndex, const std::wstring& outputPath);

    // Stops the graph, detaches its video window and releases it; harmless without one.
    void CloseGraph();
    // Places the video inside the host's client area by m_nFitMode.
    void FitVideo();
    bool HasGraph() const { return m_pGraph != nullptr; }
    // The graph's video presenter; null here, where no graph offers one.
    IVideoPresenter* GetPresenter() const { return m_pPresenter; }

    // Read and driven by the player shell.
    IMediaControl* m_pMediaControl = nullptr;
    IMediaSeeking* m_pMediaSeeking = nullptr;   // file graphs only
    IMediaEventEx* m_pMediaEvent = nullptr;
    int m_nFitMode = 4;

private:
    // Makes the graph manager (of capture graphs when capture) as the graph member.
    void MakeGraph(bool capture);
    // Queries the members (for a file graph also the seeking and the event posting),
    // attaches the video window to the host and fits the video.
    void FinishGraph(bool fileGraph);
    // The slide show source added as "ImagesSource"; null (and no graph) when it cannot be made.
    IBaseFilter* AddSlideShow(void** photos, int count);
    // The camera lookup: by index, else the first that opens; null when none.
    IBaseFilter* FindCamera(int cameraIndex);
    // Feeds source's output pin into a "SmartTee" whose first output goes to the "Mux"
    // writer of outputPath, and renders the tee's preview output; its result.
    HRESULT BuildRecording(IBaseFilter* source, const std::wstring& outputPath, bool colourConverter);
    HWND HostWindow() const;
    HWND HostParentWindow() const;

    IGraphBuilder2* m_pGraph = nullptr;
    IVideoWindow* m_pVideoWindow = nullptr;
    IBasicVideo* m_pBasicVideo = nullptr;
    IVideoPresenter* m_pPresenter = nullptr;
    GraphSettings m_settings;
    CStaticVideo* m_pHost = nullptr;
    HWND m_hostWindow = nullptr;
    HWND m_eventWindow = nullptr;
    UINT m_eventMessage = kDefaultGraphEventMessage;
};
