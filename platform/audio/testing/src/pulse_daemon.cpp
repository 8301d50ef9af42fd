#include "karvo/audio/testing/pulse_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "karvo/testing/run_process.h"

extern char** environ;

namespace karvo::audio::testing {

namespace {

using Clock = std::chrono::steady_clock;
using ::karvo::testing::ProcessResult;
using ::karvo::testing::RunProcess;

// Variables the daemon must not take from the test's environment: it keeps its state,
// runtime files and configuration in its own folder, and has no desktop to talk to.
bool IsPrivateVariable(const char* entry) {
    static const char* const kNames[] = {"HOME=", "PULSE_", "XDG_", "DBUS_SESSION_BUS_ADDRESS=", "DISPLAY="};
    for (const char* name : kNames)
        if (std::strncmp(entry, name, std::strlen(name)) == 0) return true;
    return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

const char* KindWord(NullDevice::Kind kind) { return kind == NullDevice::Kind::Sink ? "sink" : "source"; }

std::string LoadLine(const NullDevice& device) {
    std::string line;
    if (device.kind == NullDevice::Kind::Sink)
        line = "load-module module-null-sink sink_name=" + device.name + " sink_properties='device.description=" +
               Quoted(device.description) + "'\n";
    else
        line = "load-module module-null-source source_name=" + device.name + " description=" + Quoted(device.description) +
               "\n";
    if (!device.properties.empty())
        line += std::string("update-") + KindWord(device.kind) + "-proplist " + device.name + " " + device.properties + "\n";
    return line;
}

bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::vector<NullDevice> PrivatePulseDaemon::StandardDevices() {
    return {
        {NullDevice::Kind::Sink, kSpeakersSink, "Karvo Test Speakers with a Description Longer Than a Wave Name", ""},
        {NullDevice::Kind::Sink, kHeadsetSink, "耳机 Karvo USB 音频", ""},
        {NullDevice::Kind::Source, kMicSource, "Karvo Test Microphone", ""},
        {NullDevice::Kind::Source, kLineSource, "线路输入 Karvo Line In", ""},
    };
}

PrivatePulseDaemon::~PrivatePulseDaemon() {
    Stop();
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

bool PrivatePulseDaemon::Start(const std::vector<NullDevice>& devices, std::chrono::milliseconds timeout) {
    if (Running()) return true;
    m_devices = devices;
    std::string pattern = (std::filesystem::temp_directory_path() / "karvo-pulse-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        m_error = "no temporary folder";
        return false;
    }
    m_folder = pattern;
    std::filesystem::create_directories(m_folder + "/runtime");
    std::filesystem::create_directories(m_folder + "/state");

    std::ofstream script(m_folder + "/script.pa");
    script << ".fail\n";
    script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << m_folder << "/native\n";
    std::string firstSink, firstSource;
    for (const NullDevice& device : devices) {
        script << LoadLine(device);
        std::string& first = device.kind == NullDevice::Kind::Sink ? firstSink : firstSource;
        if (first.empty()) first = device.name;
    }
    if (!firstSink.empty()) script << "set-default-sink " << firstSink << "\n";
    if (!firstSource.empty()) script << "set-default-source " << firstSource << "\n";
    script.close();
    // Clients never start a server of their own, whatever their configuration says.
    std::ofstream(m_folder + "/client.conf") << "autospawn = no\n";

    m_server = "unix:" + m_folder + "/native";
    setenv("PULSE_SERVER", m_server.c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (m_folder + "/client.conf").c_str(), 1);
    return Launch(timeout);
}

bool PrivatePulseDaemon::Launch(std::chrono::milliseconds timeout) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!IsPrivateVariable(*entry)) environment.emplace_back(*entry);
    environment.push_back("HOME=" + m_folder);
    environment.push_back("XDG_CONFIG_HOME=" + m_folder + "/state");
    environment.push_back("XDG_RUNTIME_DIR=" + m_folder + "/runtime");
    environment.push_back("PULSE_RUNTIME_PATH=" + m_folder + "/runtime");
    environment.push_back("PULSE_STATE_PATH=" + m_folder + "/state");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // No real-time scheduling, no shared memory, no exit when idle: a process that serves
    // until it is stopped. It raises its priority above the programs beside it, as a sound
    // server does (where it may), so a machine busy with builds and tests does not keep it
    // from answering within the clients' time-outs.
    std::vector<std::string> argv = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--realtime=no", "--high-priority=yes",
                                     "--disable-shm=yes", "--log-target=stderr", "-F", m_folder + "/script.pa"};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);

    std::string log = m_folder + "/daemon.log";
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int logFile = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t parent = getpid();
    pid_t pid = (quiet >= 0 && logFile >= 0) ? fork() : -1;
    if (pid == 0) {
        // The daemon ends with the test process that started it, however that ends: a
        // test that crashes leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A process group of its own: signals meant for the test's group (a SIGCONT the
        // kernel sends an orphaned group with a stopped member, a runner's hang-up) must
        // not thaw or end a daemon a test has frozen.
        setpgid(0, 0);
        if (getppid() != parent) _exit(127);
        dup2(quiet, STDOUT_FILENO);
        dup2(logFile, STDERR_FILENO);
        execvpe("pulseaudio", args.data(), envp.data());
        _exit(127);
    }
    int forkError = errno;
    if (quiet >= 0) close(quiet);
    if (logFile >= 0) close(logFile);
    if (pid < 0) {
        m_error = "pulseaudio could not be started: " + std::string(std::strerror(forkError));
        return false;
    }
    m_pid = pid;

    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "pulseaudio ended at start:\n" + LogText();
            return false;
        }
        std::optional<ProcessResult> info = RunProcess({"pactl", "info"}, std::chrono::seconds(5));
        if (info && info->exitCode == 0) {
            if (HasEveryDevice()) return true;
            m_error = "pulseaudio lacks devices of its script:\n" + LogText();
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_error = "pulseaudio did not answer in time";
    Stop();
    return false;
}

std::string PrivatePulseDaemon::LogText() const {
    std::ifstream in(m_folder + "/daemon.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PrivatePulseDaemon::HasEveryDevice() {
    std::optional<std::string> sinks = Pactl({"list", "short", "sinks"});
    std::optional<std::string> sources = Pactl({"list", "short", "sources"});
    if (!sinks || !sources) return false;
    for (const NullDevice& device : m_devices) {
        const std::string& list = device.kind == NullDevice::Kind::Sink ? *sinks : *sources;
        if (list.find("\t" + device.name + "\t") == std::string::npos) return false;
    }
    return true;
}

void PrivatePulseDaemon::Stop() {
    if (m_pid <= 0) return;
    if (m_frozen) Thaw();
    kill(m_pid, SIGTERM);
    if (!WaitForExit(m_pid, std::chrono::seconds(10))) {
        kill(m_pid, SIGKILL);
        WaitForExit(m_pid, std::chrono::seconds(10));
    }
    m_pid = -1;
}

bool PrivatePulseDaemon::Restart() {
    Stop();
    std::error_code error;
    std::filesystem::remove(m_folder + "/native", error);
    return Launch(std::chrono::seconds(20));
}

bool PrivatePulseDaemon::Freeze() {
    if (m_pid <= 0 || kill(m_pid, SIGSTOP) != 0) return false;
    m_frozen = true;
    // The signal is only sent when kill returns; a call made before the daemon has really
    // stopped would still be answered.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        int status = 0;
        const pid_t seen = waitpid(m_pid, &status, WUNTRACED | WNOHANG);
        if (seen == m_pid && WIFSTOPPED(status)) return true;
        if (seen < 0 && errno != EINTR) return false;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool PrivatePulseDaemon::Thaw() {
    if (m_pid <= 0 || kill(m_pid, SIGCONT) != 0) return false;
    m_frozen = false;
    return true;
}

std::optional<std::string> PrivatePulseDaemon::Pactl(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::optional<ProcessResult> result = RunProcess(argv);
    if (!result || result->exitCode != 0) return std::nullopt;
    return result->output;
}

std::optional<uint32_t> PrivatePulseDaemon::Volume(NullDevice::Kind kind, const std::string& name) {
    // "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: ..."
    std::optional<std::string> text = Pactl({std::string("get-") + KindWord(kind) + "-volume", name});
    if (!text) return std::nullopt;
    size_t label = text->find("Volume:");
    if (label == std::string::npos) return std::nullopt;
    size_t channel = text->find(':', label + 7);
    if (channel == std::string::npos) return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(text->c_str() + channel + 1, nullptr, 10));
}

std::optional<bool> PrivatePulseDaemon::Muted(NullDevice::Kind kind, const std::string& name) {
    std::optional<std::string> text = Pactl({std::string("get-") + KindWord(kind) + "-mute", name});
    if (!text) return std::nullopt;
    if (text->find("Mute: yes") != std::string::npos) return true;
    if (text->find("Mute: no") != std::string::npos) return false;
    return std::nullopt;
}

bool PrivatePulseDaemon::SetVolume(NullDevice::Kind kind, const std::string& name, uint32_t volume) {
    return Pactl({std::string("set-") + KindWord(kind) + "-volume", name, std::to_string(volume)}).has_value();
}

bool PrivatePulseDaemon::SetMuted(NullDevice::Kind kind, const std::string& name, bool muted) {
    return Pactl({std::string("set-") + KindWord(kind) + "-mute", name, muted ? "1" : "0"}).has_value();
}

std::optional<std::string> PrivatePulseDaemon::DefaultSink() {
    std::optional<std::string> text = Pactl({"get-default-sink"});
    if (text) text->erase(text->find_last_not_of("\r\n") + 1);
    return text;
}

std::optional<std::string> PrivatePulseDaemon::DefaultSource() {
    std::optional<std::string> text = Pactl({"get-default-source"});
    if (text) text->erase(text->find_last_not_of("\r\n") + 1);
    return text;
}

std::optional<uint32_t> PrivatePulseDaemon::LoadNullDevice(const NullDevice& device) {
    std::optional<std::string> index;
    if (device.kind == NullDevice::Kind::Sink) {
        index = Pactl({"load-module", "module-null-sink", "sink_name=" + device.name,
                       "sink_properties='device.description=" + Quoted(device.description) + "'"});
    } else {
        index = Pactl({"load-module", "module-null-source", "source_name=" + device.name,
                       "description=" + Quoted(device.description)});
    }
    if (!index) return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(index->c_str(), nullptr, 10));
}

bool PrivatePulseDaemon::UnloadModule(uint32_t module) {
    return Pactl({"unload-module", std::to_string(module)}).has_value();
}

}  // namespace karvo::audio::testing

#if defined(__SANITIZE_THREAD__)
#define KARVO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KARVO_THREAD_SANITIZER 1
#endif
#endif

#ifdef KARVO_THREAD_SANITIZER
// libpulse is not built for the thread sanitizer: a mutex it makes lazily on its loop
// thread and publishes with its own atomics is then seen locked by another thread with
// no order between them. Only reports whose stack holds pa_mutex_lock are dropped; a
// race in our own code, callbacks included, never has it on its stack.
extern "C" const char* __tsan_default_suppressions() { return "race:pa_mutex_lock\n"; }
#endif
