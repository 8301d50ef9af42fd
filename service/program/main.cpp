// karvo-local-service: the suite's services for the programs of this machine.
//
//   karvo-local-service [--data DIR] [--program-folder DIR] [--songs DIR]... [--port-base N] [--quiet]
//   karvo-local-service --add-member NAME [--data DIR]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/local_service.h"
#include "app/program_files.h"
#include "core/service_log.h"
#include "program/terminal_password.h"

namespace {

namespace fs = std::filesystem;
using karvo::service::LocalService;
using karvo::service::ServiceOptions;

// Filled by Parse and read by main. An empty addMember means that the service is to run.
struct CommandLine {
    ServiceOptions service;
    fs::path programFolder;
    std::string addMember;
    // One --songs is enough to leave out the demo songs.
    bool songsGiven = false;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: karvo-local-service [--data DIR] [--program-folder DIR] [--songs DIR]... [--port-base N] "
                 "[--quiet]\n"
                 "       karvo-local-service --add-member NAME [--data DIR]\n"
                 "  --data DIR            the service's data folder (default: service-data beside the build's bin)\n"
                 "  --program-folder DIR  the programs whose config.ini and update.cfg point here (default: the\n"
                 "                        folder of this program)\n"
                 "  --songs DIR           a folder of songs besides DATA/songs (default: the build's demo songs)\n"
                 "  --port-base N         the services take ports N, N+1, ... (default: those of the last run, or\n"
                 "                        free ones)\n"
                 "  --add-member NAME     adds a member, reading the password from the terminal, and ends\n");
}

// No result means a wrong command line, for which main prints the usage and ends with 2. When an
// option is repeated the last value wins, except for --songs, where each folder is added.
std::optional<CommandLine> Parse(int argc, char** argv) {
    CommandLine line;
    std::error_code error;
    // The link leads to the program's real file, so the defaults do not depend on the folder it is
    // started from. A program in /opt/k/bin gets /opt/k/service-data as its data folder. Only if
    // the link cannot be read does the current folder stand in.
    const fs::path self = fs::canonical("/proc/self/exe", error);
    const fs::path bin = error ? fs::current_path() : self.parent_path();
    line.service.dataFolder = bin.parent_path() / "service-data";
    line.programFolder = bin;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that needs a value but comes last matches no branch below and falls through to
        // the refusal.
        const bool hasValue = i + 1 < argc;
        if (option == "--quiet") {
            line.service.quiet = true;
        } else if (option == "--data" && hasValue) {
            line.service.dataFolder = argv[++i];
        } else if (option == "--program-folder" && hasValue) {
            line.programFolder = argv[++i];
        } else if (option == "--songs" && hasValue) {
            line.service.songFolders.emplace_back(argv[++i]);
            line.songsGiven = true;
        } else if (option == "--port-base" && hasValue) {
            // atoi gives 0 for text that does not start with a number, and the range check refuses
            // that.
            const int base = std::atoi(argv[++i]);
            // The last port used is base + count - 1 and may be at most 65535, hence the bound of
            // 65536 on the sum. With a count of 10, a base of 65526 would just fit. The check
            // comes before the cast to 16 bits, which would wrap a larger number.
            if (base < 1 || base + static_cast<int>(karvo::service::kServiceCount) > 65536) return std::nullopt;
            line.service.portBase = static_cast<uint16_t>(base);
        } else if (option == "--add-member" && hasValue) {
            line.addMember = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    const fs::path demoSongs = bin.parent_path() / "platform" / "karvona" / "songs";
    // The overload with an error code reports a missing folder as false instead of throwing, so a
    // build without demo songs still starts.
    if (!line.songsGiven && fs::is_directory(demoSongs, error)) line.service.songFolders.push_back(demoSongs);
    return line;
}

// Works on the data folder without starting the service. The password is read first, so giving up
// at the prompt changes nothing there; ReadNewPassword has then already printed the reason.
int AddMember(const CommandLine& line) {
    std::optional<std::string> password = karvo::service::ReadNewPassword(line.addMember);
    if (!password) return 1;
    std::string error;
    if (!LocalService::AddMember(line.service.dataFolder, line.addMember, *password, error)) {
        std::fprintf(stderr, "karvo-local-service: %s\n", error.c_str());
        return 1;
    }
    std::printf("member %s added\n", line.addMember.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<CommandLine> line = Parse(argc, argv);
    if (!line) {
        Usage();
        return 2;
    }
    // Leaves before the signals are blocked, so Ctrl+C still ends the program at the password
    // prompt.
    if (!line->addMember.empty()) return AddMember(*line);

    // The signals that end the service are taken by sigwait below, on this thread only.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    // Must come before LocalService::Start: new threads inherit the mask, and a thread with these
    // signals unblocked could take one and end the process without Stop. A signal that arrives
    // during the start stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // whole process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<LocalService> service = LocalService::Start(line->service, error);
    if (!service) {
        std::fprintf(stderr, "karvo-local-service: %s\n", error.c_str());
        return 1;
    }
    if (std::optional<std::string> password = service->CreateFirstMember()) {
        // Shown this once: the service keeps only its hash.
        std::printf("\nFirst start: the member \"demo\" has the password %s\n"
                    "(it is shown only now; add more members with --add-member NAME)\n\n",
                    password->c_str());
        // Standard output is buffered when it is not a terminal; without the flush the password
        // could stay unseen while the service runs.
        std::fflush(stdout);
    }
    // The ports are settled only once the service has started, so the programs' files are written
    // after that. It happens before the ready line, so a script that waits for it finds the files
    // in place.
    if (!karvo::service::WriteProgramFiles(line->programFolder, service->Ports(), error)) {
        std::fprintf(stderr, "karvo-local-service: %s\n", error.c_str());
        return 1;
    }
    std::string ports;
    // kServiceKinds and the port array share one index, so entry i of one belongs to entry i of
    // the other. The comma goes before each entry but the first.
    for (size_t i = 0; i < karvo::service::kServiceCount; ++i) {
        ports += std::string(i ? ", " : "") + karvo::service::ServiceKindName(karvo::service::kServiceKinds[i]) + " " +
                 std::to_string(service->Ports().port[i]);
    }
    karvo::service::Log().Info("serving on 127.0.0.1: %s", ports.c_str());
    karvo::service::Log().Info("data in %s; the programs of %s point here", line->service.dataFolder.c_str(),
                               line->programFolder.c_str());
    karvo::service::Log().Info("ready");
    // Said on standard output even when quiet: scripts wait for this line.
    if (line->service.quiet) std::printf("karvo-local-service ready\n");
    std::fflush(stdout);

    int signalNumber = 0;
    // Holds the main thread here until one of the three signals comes. They stay blocked
    // afterwards, so a second Ctrl+C does not cut Stop short.
    sigwait(&endSignals, &signalNumber);
    karvo::service::Log().Info("stopping");
    service->Stop();
    return 0;
}
