// The member's browser: a program named as the desktop's opener, first on the PATH for as
// long as it lives, that writes down its argument count and arguments, one a line.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "support/kvwin_test_support.h"

class StandInOpener {
public:
    StandInOpener() {
        const std::string opener = m_folder.File("xdg-open");
        std::ofstream script(opener);
        // The shell's own commands only, and the marker last: the test reads the file
        // only once it is whole.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << m_folder.File("opened") << "\"\n: > \""
               << m_folder.File("opened.done") << "\"\n";
        script.close();
        ::chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_oldPath = path != nullptr ? path : "";
        ::setenv("PATH", (m_folder.Path().string() + ":" + m_oldPath).c_str(), 1);
    }
    ~StandInOpener() { ::setenv("PATH", m_oldPath.c_str(), 1); }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // What the opener wrote once it ran (twenty seconds at most), and forgets it, so the
    // next call waits for the next run.
    std::string Opened() {
        kvwin::test::PumpUntil([&] { return std::filesystem::exists(m_folder.File("opened.done")); }, 20000);
        const std::string opened = FileText(m_folder.File("opened"));
        std::filesystem::remove(m_folder.File("opened"));
        std::filesystem::remove(m_folder.File("opened.done"));
        return opened;
    }
    bool Ran() const { return std::filesystem::exists(m_folder.File("opened")); }

private:
    TempFolder m_folder;
    std::string m_oldPath;
};
