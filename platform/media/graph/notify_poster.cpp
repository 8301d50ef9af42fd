/*
 * Holds one process-wide poster and sends notifications through a copy of it taken under the lock,
 * so the poster runs unlocked; without a poster or window nothing is sent.
 */
#include "graph/notify_poster.h"

#include <mutex>

namespace karvo::media {

namespace {
std::mutex g_posterLock;
NotifyPoster g_poster;   // guarded by g_posterLock
}  // namespace

void SetNotifyPoster(NotifyPoster poster) {
    std::lock_guard<std::mutex> lock(g_posterLock);
    g_poster = std::move(poster);
}

void PostNotify(OAHWND window, long message, LONG_PTR instance) {
    NotifyPoster poster;
    {
        std::lock_guard<std::mutex> lock(g_posterLock);
        poster = g_poster;
    }
    if (poster && window != 0) poster(window, message, 0, instance);
}

}  // namespace karvo::media
