#include "karvo/media/media_window_hooks.h"

#include "karvo/media/filter_graph.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "video_surface_widget.h"

namespace karvo::media {

void RegisterMediaWindowHooks() {
    SetNotifyPoster([](OAHWND window, long message, uintptr_t wParam, LONG_PTR lParam) {
        PostMessage(reinterpret_cast<HWND>(window), static_cast<UINT>(message), wParam, lParam);
    });
    SetVideoSurfaceFactory([](OAHWND owner, std::shared_ptr<VideoPicture> picture) -> std::unique_ptr<VideoSurface> {
        // Only a window of this thread can hold the video: surfaces live on the owner's thread.
        QWidget* widget = kvwin::WidgetOf(reinterpret_cast<HWND>(owner));
        if (!widget) return nullptr;
        return std::make_unique<WidgetVideoSurface>(widget, std::move(picture));
    });
}

}  // namespace karvo::media
