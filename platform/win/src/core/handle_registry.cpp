/*
 * Hands out window handles from a rising serial number and finds the records behind them. Adding
 * and removing take the lock exclusively, while lookups share it, so threads can search at the
 * same time. FindTopLevel copies out what it finds, including the z-stamp, and leaves the ordering
 * to its caller.
 */
#include "core/handle_registry.h"

#include <time.h>

#include <mutex>

#include "kvwin/styles.h"

namespace kvwin::detail {

HandleRegistry& HandleRegistry::Instance() {
    // Never destroyed: windows of threads that outlive static destruction still look here.
    static HandleRegistry* registry = new HandleRegistry;
    return *registry;
}

// The handle is written into the record under the same lock that enters it, so a lookup cannot
// meet a record without its handle.
HWND HandleRegistry::Add(const std::shared_ptr<WindowRecord>& record) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    const uint64_t serial = m_nextSerial++;
    record->hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(serial));
    m_records[serial] = record;
    return record->hwnd;
}

void HandleRegistry::Remove(HWND hwnd) {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_records.erase(Key(hwnd));
}

// The returned pointer shares ownership: the record stays alive after Remove, though its window
// may be gone.
std::shared_ptr<WindowRecord> HandleRegistry::Find(HWND hwnd) const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    auto it = m_records.find(Key(hwnd));
    return it == m_records.end() ? nullptr : it->second;
}

std::vector<FoundWindow> HandleRegistry::FindTopLevel(const wchar_t* className, const wchar_t* title) const {
    std::vector<FoundWindow> found;
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& entry : m_records) {
        const WindowRecord& record = *entry.second;
        if (record.remote || (record.style & WS_CHILD) || record.parent == HWND_MESSAGE) continue;
        if (className && record.className != className) continue;
        if (title && record.title != title) continue;
        // The map has no useful order, so the results come unsorted.
        found.push_back({record.hwnd, (record.exStyle & WS_EX_TOPMOST) != 0, record.zStamp});
    }
    return found;
}

// Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005, so a later
// stamp compares higher.
uint64_t ZStampNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace kvwin::detail
