// The service's log: one line per event with the local time, to standard output and to
// a file of the data folder. Request bodies, passwords, sessions and keys never go in:
// callers log commands, members' names and results only.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace karvo::service {

class ServiceLog {
public:
    // Also appends to the file from now on (the file is made 0600); false when it
    // cannot be opened (the log then goes to standard output alone).
    bool OpenFile(const std::string& path);
    void CloseFile();
    // Quiet: only errors reach standard output (the file still gets everything).
    void SetQuiet(bool quiet);

    void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void Write(bool error, const char* format, va_list arguments);

    std::mutex m_lock;
    std::FILE* m_file = nullptr;   // guarded by m_lock
    bool m_quiet = false;          // guarded by m_lock
};

ServiceLog& Log();

}  // namespace karvo::service
