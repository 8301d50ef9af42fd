// The camera preview of the settings and device pages: the names of the video input
// devices in the system's order, a capture graph for one of them whose picture shows in
// a host window, and that host, a plain child dialog of the page.
#pragma once

#include <string>
#include <vector>

#include "karvo/media/capture_interfaces.h"
#include "karvo/media/video_interfaces.h"
#include "kvwin/dialog.h"

namespace lobby {

// The cameras' names, in the order their indexes count; false when none was read.
bool EnumVideoCaptureDevices(std::vector<std::wstring>& names);

class CCaptureVideo {
public:
    CCaptureVideo();
    // Stops the graph, takes the picture out of the host, and releases everything.
    ~CCaptureVideo();
    CCaptureVideo(const CCaptureVideo&) = delete;
    CCaptureVideo& operator=(const CCaptureVideo&) = delete;

    // 0: the camera's picture runs in the host; 1: no camera at that index (nothing
    // shown, no message); a failure result after its message box otherwise. A preview
    // already running is ended first.
    int StartPreview(int deviceIndex, HWND host);

    bool Running() const { return m_control != nullptr && m_running; }

private:
    HRESULT BindDevice(int deviceIndex);
    void ReleaseGraph();

    HWND m_owner = nullptr;
    IGraphBuilder* m_graph = nullptr;
    ICaptureGraphBuilder2* m_builder = nullptr;
    IBaseFilter* m_capture = nullptr;
    IMediaControl* m_control = nullptr;
    IVideoWindow* m_videoWindow = nullptr;
    bool m_running = false;
    bool m_comStarted = false;
};

// The host of the picture: a child dialog that Enter and Esc never close.
class CVideoCapture : public kvwin::Dialog {
public:
    explicit CVideoCapture(kvwin::Wnd* page);
    BOOL PreTranslateMessage(MSG* message) override;
};

}  // namespace lobby
