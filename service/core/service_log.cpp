/*
 * Formats each message with a time stamp and writes it to standard output and, if one is open, to
 * the log file. Info and Error both go through Write, which formats on the stack first and takes
 * m_lock only for the flags and the output, so messages from several threads do not mix. Each
 * message is flushed at once.
 */
#include "core/service_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <ctime>

namespace karvo::service {

bool ServiceLog::OpenFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::FILE* file = fd >= 0 ? fdopen(fd, "a") : nullptr;
    // fdopen takes over the descriptor only when it succeeds, so after a failure it is closed
    // here.
    if (!file && fd >= 0) close(fd);
    std::lock_guard<std::mutex> guard(m_lock);
    // The earlier file is closed even if the new one could not be opened.
    if (m_file) std::fclose(m_file);
    m_file = file;
    return file != nullptr;
}

void ServiceLog::CloseFile() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void ServiceLog::SetQuiet(bool quiet) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_quiet = quiet;
}

void ServiceLog::Info(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Write(false, format, arguments);
    va_end(arguments);
}

void ServiceLog::Error(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Write(true, format, arguments);
    va_end(arguments);
}

void ServiceLog::Write(bool error, const char* format, va_list arguments) {
    char text[1024];
    // Longer messages are cut to 1023 bytes plus the terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_quiet || error) {
        std::fprintf(stdout, "%s %s%s\n", stamp, error ? "error: " : "", text);
        std::fflush(stdout);
    }
    if (m_file) {
        std::fprintf(m_file, "%s %s%s\n", stamp, error ? "error: " : "", text);
        std::fflush(m_file);
    }
}

ServiceLog& Log() {
    static ServiceLog log;
    return log;
}

}  // namespace karvo::service
