// Web addresses and programs started without a shell: posix_spawn with the address or
// the parameters as one argument, and a program's standard input from a pipe filled
// before it starts; a small thread waits for each started process so none is left a
// zombie.
#include "kvwin/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "karvo/text_codec.h"
#include "karvo/worker_thread.h"

extern char** environ;

namespace {

// Waiting for a started program needs almost no stack.
constexpr size_t kReaperStackBytes = 64 * 1024;

// The opener, found on the PATH.
constexpr const char* kWebOpener = "xdg-open";

bool HasScheme(const std::wstring& address, const wchar_t* scheme) {
    const size_t length = wcslen(scheme);
    if (address.size() <= length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (towlower(static_cast<wint_t>(address[i])) != static_cast<wint_t>(scheme[i])) return false;
    }
    return true;
}

// http or https, a host, and no blank or control character anywhere (an address with
// them is not one the programs make, and an opener might read them as separators).
bool IsWebAddress(const std::wstring& address) {
    size_t hostStart;
    if (HasScheme(address, L"http://")) {
        hostStart = 7;
    } else if (HasScheme(address, L"https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    if (hostStart >= address.size() || address[hostStart] == L'/' || address[hostStart] == L'?' || address[hostStart] == L'#') {
        return false;
    }
    for (const wchar_t c : address) {
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    }
    return true;
}

// Starts argv[0] (looked up on the PATH when it has no '/'), with standardInput as its
// standard input when not -1; 0 or the error number.
int Spawn(const std::vector<std::string>& args, const std::string& folder, int standardInput = -1) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (standardInput >= 0) posix_spawn_file_actions_adddup2(&actions, standardInput, 0);
    // Only the standard descriptors go to the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Its own session, and the signal state a program expects at its start.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int failure = args[0].find('/') == std::string::npos
                            ? ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ)
                            : ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) return failure;
    karvo::WorkerThread reaper;
    if (reaper.Start(
            [child] {
                int status;
                while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
            },
            kReaperStackBytes)) {
        reaper.Detach();
    }
    return 0;
}

// The reading end of a pipe that already holds the whole input, its writing end closed,
// so the program reads the input and then the end of the file, and nobody waits on the
// other. -1 when no pipe can hold it all.
int PipeHolding(std::string_view input) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    bool filled = capacity >= 0 && (input.size() <= static_cast<size_t>(capacity) ||
                                    ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(input.size())) >= 0);
    // Never blocking: the pipe was made large enough, so a short write is a failure.
    filled = filled && ::fcntl(ends[1], F_SETFL, O_NONBLOCK) == 0;
    for (size_t written = 0; filled && written < input.size();) {
        const ssize_t done = ::write(ends[1], input.data() + written, input.size() - written);
        if (done < 0 && errno == EINTR) continue;
        filled = done > 0;
        if (filled) written += static_cast<size_t>(done);
    }
    ::close(ends[1]);
    if (!filled) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

std::string Utf8(const wchar_t* text) { return text ? karvo::WideToUtf8(text) : std::string(); }

std::string CurrentFolder() {
    std::string folder(4096, '\0');
    return ::getcwd(folder.data(), folder.size()) ? std::string(folder.c_str()) : std::string(".");
}

// "name:" at the start, as a URI scheme is written.
bool HasAnyScheme(const std::wstring& text) {
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon == 0 || !iswalpha(static_cast<wint_t>(text[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        const wchar_t c = text[i];
        if (!iswalnum(static_cast<wint_t>(c)) && c != L'+' && c != L'-' && c != L'.') return false;
    }
    return true;
}

}  // namespace

namespace kvwin {

bool OpenWebAddress(const wchar_t* address) {
    if (!address || !IsWebAddress(address)) return false;
    return Spawn({kWebOpener, karvo::WideToUtf8(address)}, {}) == 0;
}

namespace {

// The program's path and its one argument; empty when there is no program.
std::vector<std::string> ProgramArguments(const wchar_t* path, const wchar_t* parameters) {
    const std::string program = Utf8(path);
    if (program.empty()) return {};
    // A relative path means the current folder, whatever folder the program starts in
    // (and a bare name is never looked up on the PATH).
    std::vector<std::string> args{program[0] == '/' ? program : CurrentFolder() + "/" + program};
    if (parameters && *parameters) args.push_back(karvo::WideToUtf8(parameters));
    return args;
}

}  // namespace

bool StartProgram(const wchar_t* path, const wchar_t* parameters, const wchar_t* folder) {
    const std::vector<std::string> args = ProgramArguments(path, parameters);
    return !args.empty() && Spawn(args, Utf8(folder)) == 0;
}

bool StartProgramWithInput(const wchar_t* path, const wchar_t* parameters, std::string_view input,
                           const wchar_t* folder) {
    const std::vector<std::string> args = ProgramArguments(path, parameters);
    if (args.empty()) return false;
    const int standardInput = PipeHolding(input);
    if (standardInput < 0) return false;
    const bool started = Spawn(args, Utf8(folder), standardInput) == 0;
    ::close(standardInput);
    return started;
}

}  // namespace kvwin

HINSTANCE ShellExecute(HWND /*owner*/, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                       const wchar_t* folder, int /*showCommand*/) {
    auto result = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    if (verb && *verb && std::wstring(verb) != L"open") return result(SE_ERR_NOASSOC);
    if (!file || !*file) return result(SE_ERR_FNF);
    const std::wstring target = file;
    if (HasScheme(target, L"http://") || HasScheme(target, L"https://")) {
        return result(kvwin::OpenWebAddress(file) ? 42 : SE_ERR_NOASSOC);
    }
    if (HasAnyScheme(target)) return result(SE_ERR_ACCESSDENIED);   // file:, mailto:, javascript: and the rest
    const std::string path = karvo::WideToUtf8(target);
    if (::access(path.c_str(), X_OK) != 0) return result(errno == ENOENT ? SE_ERR_FNF : SE_ERR_NOASSOC);
    return result(kvwin::StartProgram(file, parameters, folder) ? 42 : SE_ERR_FNF);
}
