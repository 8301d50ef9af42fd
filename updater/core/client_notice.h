// Telling the running client programs to close before an installation.
#pragma once

#include <atomic>
#include <filesystem>

#include "core/updater_seams.h"

namespace updater {

// How long the close request may keep the updater waiting for one window, in ms.
inline constexpr int kCloseRequestTimeoutMs = 5000;

class ClientNotifier {
public:
    explicit ClientNotifier(Desktop& desktop) : m_desktop(desktop) {}

    // Sends the close request to every window titled by a line of the list file and counts
    // those found. Afterwards the count is at least 1: an installation is due either way.
    void NotifyClientsToClose(const std::filesystem::path& listFile);

    int NotifiedCount() const { return m_notified.load(); }
    void Reset() { m_notified = 0; }

private:
    Desktop& m_desktop;
    std::atomic<int> m_notified{0};   // the comparison thread counts, the window thread reads
};

}  // namespace updater
