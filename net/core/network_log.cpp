/*
 * Filters, formats and writes diagnostic lines to stdout, a fixed file or a file named after the
 * day. Configure only records the choice; Write then asks ChooseOutput for the stream, which opens
 * a file at the first message that needs it. One mutex covers the stream, the names and the shared
 * message buffer, while the level test runs before it is taken.
 */
#include "core/network_log.h"

#include <cstdarg>
#include <ctime>

// The start-up flags name no file: the log opens one only once Configure asks for it.
NetWorkLog::NetWorkLog() { m_message[0] = '\0'; }

NetWorkLog::~NetWorkLog() {
    if (m_output && m_output != stdout) std::fclose(m_output);
}

void NetWorkLog::Configure(int flags, int threshold, const std::string& namePrefix, const std::string& extension) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_output && m_output != stdout) std::fclose(m_output);
    m_output = nullptr;
    m_flags = flags;
    m_namePrefix = namePrefix;
    m_extension = extension;
    m_fileName.clear();
    // With both file bits set the dated file wins, here and in ChooseOutput.
    if (m_flags & kDatedFile) m_fileName = DatedFileName();
    else if (m_flags & kFixedFile) m_fileName = "NetWorkLog.log";
    m_threshold = threshold;
}

std::string NetWorkLog::DatedFileName() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return m_namePrefix + date + "." + m_extension;
}

FILE* NetWorkLog::ChooseOutput() {
    if (m_flags & kDatedFile) {
        // The name is rebuilt for each message, and a difference from the stored one is what
        // reveals the new day.
        std::string today = DatedFileName();
        if (today != m_fileName) {
            // A new day moves the log to a new file on its first message.
            if (m_output) std::fclose(m_output);
            m_output = nullptr;
            m_fileName = today;
        }
        // A failed open leaves the pointer null, so the next message tries again.
        if (!m_output) m_output = std::fopen(m_fileName.c_str(), "a");
    } else if (m_flags & kFixedFile) {
        if (!m_output) m_output = std::fopen("NetWorkLog.log", "a");
    } else {
        // stdout is returned without being stored in m_output, so the fclose above can only meet a
        // file opened here.
        return stdout;
    }
    return m_output;
}

int NetWorkLog::Write(int level, const char* format, ...) {
    // Both values are atomic because they are read here without the lock.
    if (level > m_threshold || !m_enabled) return 0;

    std::lock_guard<std::mutex> guard(m_lock);
    FILE* out = ChooseOutput();
    if (!out) return -1;

    if (m_flags & kLevelPrefix) std::fprintf(out, "Level(%d) ", level);
    if (m_flags & kTimePrefix) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[40];
        std::strftime(stamp, sizeof stamp, "%Y %m-%d %H:%M:%S###", &local);
        std::fputs(stamp, out);
    }

    va_list args;
    va_start(args, format);
    // A longer message is cut to 102399 characters and the NUL.
    int wanted = std::vsnprintf(m_message, sizeof m_message, format, args);
    va_end(args);
    if (wanted < 0) m_message[0] = '\0';

    int written = std::fprintf(out, "%s\n", m_message);
    // Flushing per line keeps the log current if the process dies.
    std::fflush(out);
    return written;
}

NetWorkLog& NetLog() {
    // Never destroyed: worker threads may still log while the process exits.
    static NetWorkLog* log = new NetWorkLog();
    return *log;
}
