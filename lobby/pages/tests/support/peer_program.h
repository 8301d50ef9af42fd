// Another program's window for the pages' tests: the player's or its tuning console's,
// in a process of its own that logs what it is sent, reached through the window layer's
// messages between programs in a runtime folder of the test's own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "karvo/testing/child_process.h"
#include "karvo/testing/temp_folder.h"

namespace lobby::test {

// Messages between programs, in a private runtime folder, while it lives.
class CrossProcessMessaging {
public:
    CrossProcessMessaging();
    ~CrossProcessMessaging();
    bool Started() const { return m_started; }

private:
    TempFolder m_runtime;
    std::string m_previousRuntime;
    bool m_started = false;
};

class PeerProgram {
public:
    // The window titled so; with a boost value it sends that switch to "SettingDlg" once.
    explicit PeerProgram(const std::string& title, int boost = -1);
    ~PeerProgram();
    // Waits until it logged a line beginning with the text; false on time-out.
    bool WaitForLine(const std::string& prefix, int timeoutMs = 5000) const;
    std::vector<std::string> Lines() const;
    // The bytes of the messages of the code it was sent, in order.
    std::vector<std::string> Messages(unsigned long code) const;

private:
    TempFolder m_folder;
    std::unique_ptr<karvo::testing::ChildProcess> m_process;
};

}  // namespace lobby::test
