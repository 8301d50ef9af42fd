// The library's one diagnostic log. Built in and silent by default: its start-up
// threshold lets no message through, so a dropped message costs one comparison.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

class NetWorkLog {
public:
    // Output and prefix selection bits.
    static constexpr int kDatedFile = 0x01;
    static constexpr int kTimePrefix = 0x02;
    static constexpr int kLevelPrefix = 0x04;
    static constexpr int kFixedFile = 0x40;
    static constexpr int kStartupFlags = 0x20;
    static constexpr size_t kMessageCapacity = 102400;   // one message, NUL included

    NetWorkLog();
    ~NetWorkLog();
    NetWorkLog(const NetWorkLog&) = delete;
    NetWorkLog& operator=(const NetWorkLog&) = delete;

    // Writes one line; the number of characters of the message line, 0 when the filter
    // dropped it, -1 when no output could be opened.
    int Write(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Nothing in the system changes these; tests and a developer hunting a fault do.
    void Configure(int flags, int threshold, const std::string& namePrefix = "", const std::string& extension = "log");
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    std::string DatedFileName() const;
    FILE* ChooseOutput();   // called with m_lock held

    std::mutex m_lock;
    FILE* m_output = nullptr;              // guarded by m_lock; stdout is never closed
    std::string m_extension = "log";       // guarded by m_lock
    std::string m_namePrefix;              // guarded by m_lock
    int m_flags = kStartupFlags;           // guarded by m_lock
    std::atomic<int> m_threshold{0};
    std::string m_fileName;                // guarded by m_lock
    char m_message[kMessageCapacity];      // guarded by m_lock
    std::atomic<bool> m_enabled{true};
};

// The process-wide log object.
NetWorkLog& NetLog();

// The line forms every worker and reply handler writes.
#define KARVO_LOG_ENTER(name) NetLog().Write(5, "%s(Line:%d)-ENTER:%s", __FILE__, __LINE__, name)
#define KARVO_LOG_LEAVE(name) NetLog().Write(5, "%s(Line:%d)-LEAVE:%s", __FILE__, __LINE__, name)
#define KARVO_LOG_IN_THE(name) NetLog().Write(5, "%s(Line:%d)-In the:%s", __FILE__, __LINE__, name)
