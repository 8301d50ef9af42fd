#include "graph/graph_hooks.h"

#include <sys/stat.h>

#include <mutex>

#include "karvo/media/null_renderer.h"
#include "karvo/text_codec.h"

namespace karvo::media {

namespace {
struct Hooks {
    std::mutex lock;
    NotifyPoster poster;                    // guarded by lock
    VideoRendererFactory rendererFactory;   // guarded by lock
    FileSourceOpener fileSourceOpener;      // guarded by lock
};

Hooks& TheHooks() {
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
    *renderer = NullRenderer::Create(true);
    return S_OK;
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
    struct stat info;
    if (stat(WideToUtf8(path).c_str(), &info) != 0) return HRESULT_FROM_WIN32(2);   // ERROR_FILE_NOT_FOUND
    return MEDIA_E_UNKNOWN_FILE_TYPE;
}

}  // namespace karvo::media
