/*
 * Starts a program with posix_spawn and follows it until it is reaped, which happens once, either
 * in Ended or in Kill. Start builds the argument and environment arrays, redirects the standard
 * streams and, when there is input, leaves a thread to feed it. From then on m_pid tells whether a
 * process was started and m_reaped whether m_status is final; ExitCode relies on the latter, so
 * Ended or Kill must have run before it. The destructor kills what still runs and then joins the
 * feeding thread.
 */
#include "karvo/testing/child_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace karvo::testing {

namespace {

// The extra variables go in first, then each inherited one whose name is not among them. The
// compared prefix includes the equals sign, so an extra HOME=/tmp replaces HOME=/root but leaves
// HOMEPAGE=x alone.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> variables(extra);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        const size_t nameLength = equals ? static_cast<size_t>(equals - *entry) : std::strlen(*entry);
        const std::string prefix = std::string(*entry, nameLength) + "=";
        bool replaced = false;
        for (const std::string& variable : extra) replaced = replaced || variable.compare(0, prefix.size(), prefix) == 0;
        if (!replaced) variables.emplace_back(*entry);
    }
    return variables;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    ChildOptions options;
    options.arguments = arguments;
    options.environment = environment;
    Start(program, options);
}

ChildProcess::ChildProcess(const std::filesystem::path& program, const ChildOptions& options) { Start(program, options); }

void ChildProcess::Start(const std::filesystem::path& program, const ChildOptions& options) {
    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> variables = MergedEnvironment(options.environment);
    // These arrays point into the strings above, which must stay unchanged until the spawn is
    // done. Both end with a null pointer, as exec requires.
    std::vector<char*> argv, envp;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    for (std::string& text : variables) envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int input[2] = {-1, -1};
    if (options.input) {
        // Close-on-exec keeps both ends out of the program; the copy made by dup2 lacks the flag
        // and survives as its standard input. If the program inherited the writing end, it would
        // never see the end of its input.
        if (::pipe2(input, O_CLOEXEC) != 0) input[0] = input[1] = -1;
        if (input[0] >= 0) posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    }
    if (!options.outputFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The error comes as the return value, and the pid is unspecified after one, so it is set back
    // to the -1 that Started tests.
    if (::posix_spawn(&m_pid, argumentTexts[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Leaves the program as the only reader, so the writer gets an error instead of blocking for
    // good once the program is gone.
    if (input[0] >= 0) ::close(input[0]);
    if (input[1] >= 0) {
        // A writer of its own: the program may read its input later than it is written.
        m_writer = std::thread([fd = input[1], text = *options.input] {
            // A program that stops reading early closes the pipe: that is an answer, not a
            // reason to end the test program.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            // Blocks the signal for this thread alone; write then returns -1 and the loop ends.
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            // A write may take only part of the text, so it goes on from where the last one
            // stopped. Closing the descriptor afterwards tells the program that its input is
            // complete.
            for (size_t written = 0; written < text.size();) {
                const ssize_t sent = ::write(fd, text.data() + written, text.size() - written);
                if (sent <= 0) break;
                written += static_cast<size_t>(sent);
            }
            ::close(fd);
        });
    }
}

ChildProcess::~ChildProcess() {
    // Must come before the join: a writer stuck on a full pipe is released only when the program's
    // reading end closes.
    Kill();
    if (m_writer.joinable()) m_writer.join();
}

bool ChildProcess::Ended(int timeoutMs) {
    // A program that never started counts as ended, so a caller does not wait for it.
    if (m_pid <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Once reaped, the pid is not waited for again, as it may belong to another process by
        // then. A time-out of 0 still makes this one check.
        if (m_reaped || (m_reaped = ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ChildProcess::ExitCode() const { return m_reaped && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

bool ChildProcess::Runs(const std::string& name) const {
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(m_pid) + "/exe", error);
    return !error && target.filename() == name;
}

void ChildProcess::Kill() {
    // The guard matters: kill with pid -1 would signal every process the user may signal, and a
    // reaped pid may have been reused.
    if (m_pid <= 0 || m_reaped) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &m_status, 0);
    m_reaped = true;
}

}  // namespace karvo::testing
