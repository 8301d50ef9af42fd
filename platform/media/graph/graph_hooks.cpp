/*
 * Keeps four replaceable callbacks in one process-wide struct under one mutex. Each setter swaps a
 * callback in, and the matching call copies it out under the lock and runs the copy after
 * unlocking. With no callback set, renderers and file sources fall back to the built-in classes, a
 * surface comes back null and a notification is dropped.
 */
#include "graph/graph_hooks.h"

#include <mutex>

#include "render/video_renderer.h"
#include "source/file_source.h"

namespace karvo::media {

namespace {
struct Hooks {
    std::mutex lock;
    NotifyPoster poster;                    // guarded by lock
    VideoRendererFactory rendererFactory;   // guarded by lock
    FileSourceOpener fileSourceOpener;      // guarded by lock
    VideoSurfaceFactory surfaceFactory;     // guarded by lock
};

Hooks& TheHooks() {
    // Allocated once and never deleted, so a thread that still posts while statics are being
    // destroyed finds a live mutex.
    static auto* hooks = new Hooks;
    return *hooks;
}
}  // namespace

void SetNotifyPoster(NotifyPoster poster) {
    std::lock_guard<std::mutex> lock(TheHooks().lock);
    TheHooks().poster = std::move(poster);
}

void PostNotify(OAHWND window, long message, LONG_PTR instance) {
    NotifyPoster poster;
    {
        std::lock_guard<std::mutex> lock(TheHooks().lock);
        // The copy lets the poster run unlocked: one that calls SetNotifyPoster itself would
        // otherwise deadlock on this non-recursive mutex. A call already under way can therefore
        // still use the old poster after a setter has returned.
        poster = TheHooks().poster;
    }
    if (poster && window != 0) poster(window, message, 0, instance);
}

void SetVideoRendererFactory(VideoRendererFactory factory) {
    std::lock_guard<std::mutex> lock(TheHooks().lock);
    TheHooks().rendererFactory = std::move(factory);
}

HRESULT MakeVideoRenderer(IBaseFilter** renderer) {
    VideoRendererFactory factory;
    {
        std::lock_guard<std::mutex> lock(TheHooks().lock);
        factory = TheHooks().rendererFactory;
    }
    if (factory) return factory(renderer);
    *renderer = VideoRenderer::Create();
    return S_OK;
}

void SetVideoSurfaceFactory(VideoSurfaceFactory factory) {
    std::lock_guard<std::mutex> lock(TheHooks().lock);
    TheHooks().surfaceFactory = std::move(factory);
}

std::unique_ptr<VideoSurface> MakeVideoSurface(OAHWND owner, std::shared_ptr<VideoPicture> picture) {
    VideoSurfaceFactory factory;
    {
        std::lock_guard<std::mutex> lock(TheHooks().lock);
        factory = TheHooks().surfaceFactory;
    }
    return factory ? factory(owner, std::move(picture)) : nullptr;
}

void SetFileSourceOpener(FileSourceOpener opener) {
    std::lock_guard<std::mutex> lock(TheHooks().lock);
    TheHooks().fileSourceOpener = std::move(opener);
}

HRESULT OpenFileSource(const wchar_t* path, IBaseFilter** filter) {
    *filter = nullptr;
    FileSourceOpener opener;
    {
        std::lock_guard<std::mutex> lock(TheHooks().lock);
        opener = TheHooks().fileSourceOpener;
    }
    if (opener) return opener(path, filter);
    return FileSource::Open(path, filter);
}

}  // namespace karvo::media
