/*
 * Lets a test exchange window messages with a second process. StartPrivateMessaging has to come
 * first, as it picks the runtime folder in which the listener starts. PeerWindow then runs the
 * peer program, finds its window by title and reads back the log that program writes.
 */
#include "support/peer_messaging.h"

#include <cstdlib>
#include <sstream>

#include "karvo/text_codec.h"
#include "kvwin/cross_process.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace singing::test {

bool StartPrivateMessaging() {
    // Static, so the folder lasts as long as the listener that uses it.
    static TempFolder runtime;
    static const bool started = [] {
        ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        return kvwin::StartCrossProcessMessaging();
    }();
    return started;
}

// m_log needs m_folder and m_peer needs m_log, so the header must declare them in this order.
PeerWindow::PeerWindow(const std::string& className, const std::string& title)
    : m_title(karvo::Utf8ToWide(title)),
      m_log(m_folder.File("copydata.log")),
      m_peer(SINGING_COPYDATA_PEER, {"window", className, title, m_log}) {
    // A timeout is not reported here; callers check Found().
    kvwin::test::PumpUntil([this] { return Found(); }, 10000);
}

PeerWindow::~PeerWindow() {
    if (const HWND window = ::FindWindow(nullptr, m_title.c_str())) ::PostMessage(window, WM_CLOSE, 0, 0);
    m_peer.Ended(5000);
}

bool PeerWindow::Found() const { return ::FindWindow(nullptr, m_title.c_str()) != nullptr; }

std::vector<std::string> PeerWindow::Lines() const {
    std::vector<std::string> lines;
    std::istringstream text(FileText(m_log));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

}  // namespace singing::test
