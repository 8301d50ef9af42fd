// The close request to each client window the list names.
#include "core/client_notice.h"

#include <optional>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "core/text_lines.h"

namespace updater {

// Requests go out one after another, so the waits add up: three windows that do not answer can
// take 15 seconds.
void ClientNotifier::NotifyClientsToClose(const std::filesystem::path& listFile) {
    std::optional<std::vector<std::string>> titles = ReadTextLines(listFile);
    if (titles) {
        for (const std::string& title : *titles) {
            if (title.empty()) continue;
            if (m_desktop.SendCloseRequest(AnsiToDisplay(title), kCloseRequestTimeoutMs)) ++m_notified;
        }
    }
    // The count carries over between calls until Reset, so this applies only while no window has
    // ever been counted.
    if (m_notified.load() < 1) m_notified = 1;
}

}  // namespace updater
