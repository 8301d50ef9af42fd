// The process-wide table from window handles to their records. Handles are serials that
// are never reused; a record leaves the table when its window is destroyed, so a stale
// handle finds nothing. Any thread may look up a record; the fields other threads read
// (class, title, styles, relations, z-stamp) are guarded by the registry's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kvwin/remote.h"
#include "kvwin/types.h"

namespace kvwin::detail {

class ThreadContext;
class LayeredSurface;

struct WindowRecord {
    HWND hwnd = nullptr;
    std::shared_ptr<ThreadContext> thread;   // null for a window of another process
    std::shared_ptr<RemoteWindow> remote;    // set for a window of another process
    // Guarded by the registry lock:
    std::wstring className;
    std::wstring title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    UINT id = 0;
    uint64_t zStamp = 0;
    RECT rect{};   // window rectangle in screen coordinates
    std::shared_ptr<LayeredSurface> layered;   // while WS_EX_LAYERED: presents from any thread go here
};

class HandleRegistry {
public:
    static HandleRegistry& Instance();

    // Gives the record a fresh handle and enters it.
    HWND Add(const std::shared_ptr<WindowRecord>& record);
    void Remove(HWND hwnd);

    std::shared_ptr<WindowRecord> Find(HWND hwnd) const;

    // Runs fn(record) under the shared lock; false (and fn not run) for a stale handle.
    template <class Fn>
    bool WithRecord(HWND hwnd, Fn&& fn) const {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        auto it = m_records.find(Key(hwnd));
        if (it == m_records.end()) return false;
        fn(*it->second);
        return true;
    }

    // Runs fn(record) under the exclusive lock, for the owning thread's updates.
    template <class Fn>
    bool Update(HWND hwnd, Fn&& fn) {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        auto it = m_records.find(Key(hwnd));
        if (it == m_records.end()) return false;
        fn(*it->second);
        return true;
    }

    // Top-level local windows (not children, not message-only) that match; null class or
    // title matches any.
    std::vector<FoundWindow> FindTopLevel(const wchar_t* className, const wchar_t* title) const;

private:
    static uint64_t Key(HWND hwnd) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd)); }

    mutable std::shared_mutex m_lock;
    std::unordered_map<uint64_t, std::shared_ptr<WindowRecord>> m_records;   // guarded by m_lock
    uint64_t m_nextSerial = 0x10000;                                         // guarded by m_lock
};

// Monotonic nanoseconds: the z-stamp of a window shown, raised or activated at that time.
uint64_t ZStampNow();

}  // namespace kvwin::detail
