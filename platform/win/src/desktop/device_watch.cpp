// Device-change notices from inotify on the device folders: one thread per process,
// started with the first registration, sends WM_DEVICECHANGE to the registered windows.
#include "desktop/device_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "karvo/worker_thread.h"
#include "kvwin/devices.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"

namespace {

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
// The thread waits in poll and sends; it needs little stack.
constexpr size_t kWatchStackBytes = 128 * 1024;

struct Registration {
    HWND window;
    DeviceClassId classId;
};

struct DeviceWatch {
    std::mutex lock;
    std::string root = "/dev";                      // guarded by lock
    std::map<uintptr_t, Registration> registrations;  // guarded by lock
    uintptr_t nextHandle = 0x40000;                   // guarded by lock
    bool started = false;                             // guarded by lock
    karvo::WorkerThread thread;
};

// Never destroyed: its thread runs until the process ends.
DeviceWatch& Watch() {
    static DeviceWatch* watch = new DeviceWatch;
    return *watch;
}

bool StartsWith(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

void Notify(const DeviceClassId& classId, bool arrived, const std::string& node) {
    std::vector<HWND> windows;
    {
        std::lock_guard<std::mutex> lock(Watch().lock);
        for (const auto& entry : Watch().registrations) {
            if (entry.second.classId == classId) windows.push_back(entry.second.window);
        }
    }
    DEV_BROADCAST_DEVICEINTERFACE record{};
    record.dbcc_size = sizeof record;
    record.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    record.dbcc_classguid = classId;
    const size_t length = std::min(node.size(), sizeof record.dbcc_name / sizeof record.dbcc_name[0] - 1);
    for (size_t i = 0; i < length; ++i) record.dbcc_name[i] = static_cast<wchar_t>(static_cast<unsigned char>(node[i]));
    for (const HWND window : windows) {
        ::SendMessage(window, WM_DEVICECHANGE, arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                      reinterpret_cast<LPARAM>(&record));
    }
}

std::set<std::string> CardsIn(const std::string& folder) {
    std::set<std::string> cards;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (StartsWith(entry->d_name, "controlC")) cards.emplace(entry->d_name);
        }
        ::closedir(dir);
    }
    return cards;
}

// The watches stand before the registration returns, so a device that arrives right
// after it is noticed. -1 when inotify is not to be had.
struct Watches {
    int fd = -1;
    int root = -1;
    int sound = -1;
    std::set<std::string> cards;   // present before the watches stood
};

Watches OpenWatches(const std::string& root) {
    Watches watches;
    watches.cards = CardsIn(root + "/snd");
    watches.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watches.fd < 0) return watches;
    watches.root = ::inotify_add_watch(watches.fd, root.c_str(), kWatchedEvents);
    watches.sound = ::inotify_add_watch(watches.fd, (root + "/snd").c_str(), kWatchedEvents);
    return watches;
}

void Run(std::string root, Watches watches) {
    const int fd = watches.fd;
    const int rootWatch = watches.root;
    int soundWatch = watches.sound;
    const std::string soundFolder = root + "/snd";
    std::set<std::string> cards = std::move(watches.cards);   // the cards present
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, -1) < 0 && errno != EINTR) break;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) continue;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (at > got) break;
            // The sound folder went (the last card's driver unloaded): watch for it anew.
            if ((event->mask & IN_IGNORED) && event->wd == soundWatch) soundWatch = -1;
            if (event->len == 0) continue;
            const bool arrived = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            if (event->wd == rootWatch && std::strcmp(event->name, "snd") == 0 && arrived && soundWatch < 0) {
                soundWatch = ::inotify_add_watch(fd, soundFolder.c_str(), kWatchedEvents);
                // Cards that came with the folder, before its watch stood (their events
                // may follow too: the set of known cards tells them apart).
                for (const std::string& card : CardsIn(soundFolder)) {
                    if (cards.insert(card).second) Notify(KSCATEGORY_AUDIO, true, soundFolder + "/" + card);
                }
            } else if (event->wd == rootWatch && StartsWith(event->name, "video")) {
                Notify(KSCATEGORY_VIDEO, arrived, root + "/" + event->name);
            } else if (event->wd == soundWatch && StartsWith(event->name, "controlC")) {
                // One control node per card: one notice per card, not per stream node.
                const bool changed = arrived ? cards.insert(event->name).second : cards.erase(event->name) > 0;
                if (changed) Notify(KSCATEGORY_AUDIO, arrived, soundFolder + "/" + event->name);
            }
        }
        // A sound folder that went took its cards with it.
        if (soundWatch < 0) {
            for (const std::string& card : cards) Notify(KSCATEGORY_AUDIO, false, soundFolder + "/" + card);
            cards.clear();
        }
    }
    ::close(fd);
}

}  // namespace

HDEVNOTIFY RegisterDeviceNotification(HWND window, const void* filter, DWORD flags) {
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
    if (!window || !header || flags != DEVICE_NOTIFY_WINDOW_HANDLE || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name)) {
        return nullptr;
    }
    const auto* wanted = static_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(filter);
    DeviceWatch& watch = Watch();
    std::lock_guard<std::mutex> lock(watch.lock);
    if (!watch.started) {
        Watches watches = OpenWatches(watch.root);
        if (watches.fd < 0) return nullptr;
        const int fd = watches.fd;
        if (!watch.thread.Start([root = watch.root, watches = std::move(watches)]() mutable { Run(root, std::move(watches)); },
                                kWatchStackBytes)) {
            ::close(fd);
            return nullptr;
        }
        watch.started = true;
    }
    const uintptr_t handle = watch.nextHandle++;
    watch.registrations[handle] = Registration{window, wanted->dbcc_classguid};
    return reinterpret_cast<HDEVNOTIFY>(handle);
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle) {
    std::lock_guard<std::mutex> lock(Watch().lock);
    return Watch().registrations.erase(reinterpret_cast<uintptr_t>(handle)) ? TRUE : FALSE;
}

namespace kvwin::detail {

void SetDeviceRootForTests(const std::string& root) {
    std::lock_guard<std::mutex> lock(Watch().lock);
    Watch().root = root;
}

}  // namespace kvwin::detail
