/*
 * Computes where a video goes inside a client area and hands the result to the presenter if there
 * is one, otherwise to the basic video interface and its window.
 */
#include "singing/video_fit.h"

#include "kvwin/mul_div.h"

RECT FitVideoRect(const RECT& client, SIZE video, int fitMode) {
    if (fitMode == kFitVideoFill) return client;
    if (fitMode != kFitVideoKeepProportions || video.cx <= 0 || video.cy <= 0) return RECT{};
    const int clientWidth = client.right - client.left;
    const int clientHeight = client.bottom - client.top;
    // The full height is tried first, then the full width if that is too wide. A 1920 by 1080
    // video in 1024 by 768 would need width 1365, so it becomes 1024 by 576 with its top at 384 -
    // 288 = 96.
    int width = MulDiv(clientHeight, video.cx, video.cy);
    int height = clientHeight;
    if (clientWidth < width) {
        width = clientWidth;
        height = MulDiv(clientWidth, video.cy, video.cx);
    }
    const int left = (client.left + client.right) / 2 - width / 2;
    const int top = (client.top + client.bottom) / 2 - height / 2;
    return RECT{left, top, left + width, top + height};
}

void FitGraphVideo(const RECT& client, int fitMode, IVideoPresenter* presenter, IBasicVideo* basicVideo,
                   IVideoWindow* videoWindow) {
    // Stays zero if no size can be read, and FitVideoRect then returns an empty rectangle when
    // keeping proportions.
    SIZE video{};
    if (presenter) {
        video = presenter->GetVideoSize(false);
    } else if (basicVideo) {
        long width = 0;
        long height = 0;
        if (SUCCEEDED(basicVideo->GetVideoSize(&width, &height))) video = SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
    }
    const RECT placed = FitVideoRect(client, video, fitMode);
    if (presenter) {
        presenter->SetPosition(client, placed);
    } else if (basicVideo) {
        basicVideo->SetDefaultSourcePosition();
        basicVideo->SetDestinationPosition(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
        if (videoWindow)
            videoWindow->SetWindowPosition(client.left, client.top, client.right - client.left, client.bottom - client.top);
    }
}
