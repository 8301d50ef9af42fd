// Messages between this test and other processes of the member: a private runtime folder
// for the process, and a peer program's window that logs the copy-data it gets.
#pragma once

#include <string>
#include <vector>

#include "karvo/testing/child_process.h"
#include "karvo/testing/temp_folder.h"

namespace singing::test {

// Points the process at a runtime folder of its own and starts its listener; true once on.
bool StartPrivateMessaging();

// A window of another process (the peer program), found by its title; each WM_COPYDATA
// it gets is a line "CODE SIZE HEXBYTES".
class PeerWindow {
public:
    // className "any" makes a window of no dialog class.
    PeerWindow(const std::string& className, const std::string& title);
    ~PeerWindow();
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    bool Found() const;
    std::vector<std::string> Lines() const;

private:
    std::wstring m_title;
    TempFolder m_folder;
    std::string m_log;
    karvo::testing::ChildProcess m_peer;
};

}  // namespace singing::test
