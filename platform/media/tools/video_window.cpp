// A window of the window layer that shows a video or a camera through the graph host, as
// the singing view does: for looking at the video path on a real display, and for the
// manual check of real cameras. No program ships it.
//   media_video_window [FILE.wmv | --camera N] [--seconds S]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "karvo/media/filter_graph.h"
#include "karvo/media/graph_host.h"
#include "karvo/media/media_window_hooks.h"
#include "karvo/text_codec.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/wnd.h"

namespace {

constexpr UINT kGraphEvent = 5148;
constexpr int kWidth = 800;
constexpr int kHeight = 450;

// The host window: loops the video at its end, as the main dialog does.
class VideoHost : public kvwin::Wnd {
public:
    IMediaEventEx* events = nullptr;
    IMediaSeeking* seeking = nullptr;

    // Handles the graph's notifications; other messages, and notifications that arrive before main
    // has filled in events, go to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kGraphEvent || !events) return Wnd::WindowProc(message, wParam, lParam);
        long code;
        LONG_PTR p1, p2;
        // One message may stand for several events, so the queue is emptied each time. The timeout
        // of 0 makes GetEvent return at once when nothing waits, which keeps the window thread
        // from blocking.
        while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            events->FreeEventParams(code, p1, p2);
            if (code == EC_COMPLETE && seeking) {
                LONGLONG zero = 0;
                // Only the current position moves, to 0; the stop position stays as it is. The
                // graph is not stopped, so the video plays on from its start.
                seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
            }
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Both registrations come before a graph is built, and the window hooks need the application
    // object to exist.
    karvo::media::RegisterMediaClasses();
    karvo::media::RegisterMediaWindowHooks();
    std::string file;
    int camera = -1;
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--camera" && i + 1 < argc) {
            camera = std::atoi(argv[++i]);
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else {
            file = arg;
        }
    }
    if (file.empty() && camera < 0) {
        std::fprintf(stderr, "usage: media_video_window [FILE.wmv | --camera N] [--seconds S]\n");
        return 2;
    }

    VideoHost host;
    host.CreateEx(0, L"#32770", L"Video", WS_POPUP | WS_VISIBLE, 60, 60, kWidth, kHeight, nullptr);
    const auto window = reinterpret_cast<OAHWND>(host.GetSafeHwnd());
    SetsMap settings;
    IGraphBuilder2* graph = nullptr;
    HRESULT hr;
    // A camera number takes precedence when a file is named as well.
    if (camera >= 0) {
        IBaseFilter* device = nullptr;
        // An index that binds no device falls back to the first camera that does, so --camera 5
        // with a single camera attached still shows a picture.
        if (FAILED(FindCaptureDeviceByIndex(camera, &device)) && FAILED(FindFirstCaptureDevice(&device))) {
            std::fprintf(stderr, "media_video_window: no camera binds\n");
            return 1;
        }
        (new CFGManagerCapture(L"CFGManagerCapture", nullptr, settings, window))
            ->QueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(&graph));
        // The device has to be in the graph before its pin can be rendered there.
        graph->AddFilter(device, L"Video Capture Device");
        IPin* output = ShowUtil::GetFirstPin(device, PINDIR_OUTPUT);
        hr = graph->Render(output);
        output->Release();
        // The graph holds its own reference to the filter, so the local one can go.
        device->Release();
    } else {
        (new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings, window))
            ->QueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(&graph));
        hr = graph->RenderFile(karvo::Utf8ToWide(file).c_str(), nullptr);
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "media_video_window: nothing to show (0x%08X)\n", static_cast<unsigned>(hr));
        graph->Release();
        return 1;
    }
    IMediaControl* control = nullptr;
    IVideoWindow* video = nullptr;
    IBasicVideo* basic = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&host.events));
    graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&host.seeking));
    graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video));
    graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&basic));
    // Set only after host.events is filled, since WindowProc passes the message on without it.
    host.events->SetNotifyWindow(window, kGraphEvent, 0);
    // Fitted with its proportions kept, centred, as the player fits it.
    long width = 0, height = 0;
    basic->GetVideoSize(&width, &height);
    // A 640 x 480 video gives 450 * 640 / 480 = 600, which fits, and is centred at x = 100. A 1920
    // x 800 video gives 1080, wider than the window, so it becomes 800 x 333 at y = 59.
    long fitWidth = kHeight * width / height, fitHeight = kHeight;
    if (kWidth < fitWidth) {
        fitWidth = kWidth;
        fitHeight = kWidth * height / width;
    }
    basic->SetDestinationPosition(kWidth / 2 - fitWidth / 2, kHeight / 2 - fitHeight / 2, fitWidth, fitHeight);
    video->SetWindowPosition(0, 0, kWidth, kHeight);
    control->Run();
    // Ends the message loop below after the given time; with 0 no timer is set and the loop runs
    // until something else ends it.
    if (seconds > 0) QTimer::singleShot(seconds * 1000, [] { PostQuitMessage(0); });
    const int code = kvwin::RunMessageLoop();
    // The graph stops before the video window leaves its owner, and both happen while the host
    // window still exists.
    control->Stop();
    video->put_Owner(0);
    // The graph's own reference goes last, after the interfaces obtained from it.
    for (IUnknown* item : std::initializer_list<IUnknown*>{basic, video, host.seeking, host.events, control, graph}) item->Release();
    return code;
}
