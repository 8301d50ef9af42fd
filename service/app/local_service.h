// The whole service: its data folder, database and catalogue, one port per service on
// 127.0.0.1, and the thread that keeps the catalogue in line with the song folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service_context.h"
#include "core/command_table.h"
#include "core/listener.h"
#include "karvo/event.h"
#include "karvo/worker_thread.h"

namespace karvo::service {

struct ServiceOptions {
    std::filesystem::path dataFolder;
    // Folders of songs besides the data folder's own "songs" (the build's demo songs).
    std::vector<std::filesystem::path> songFolders;
    // The services take this port and the ones after it, in the order of kServiceKinds;
    // without it each takes the port of its last run when that is free, else a free one.
    std::optional<uint16_t> portBase;
    int scanSeconds = 5;
    // Seconds every port gives a connection to send its next request whole; 0: each
    // port's own (30, the room link 120, uploads 60, the web port 10).
    int requestSeconds = 0;
    bool quiet = false;
};

class LocalService {
public:
    // Everything up and every port serving; null with the reason in error.
    static std::unique_ptr<LocalService> Start(const ServiceOptions& options, std::string& error);
    ~LocalService();   // Stop
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Closes every port, ends every connection and the catalogue thread.
    void Stop();

    const ServicePorts& Ports() const { return m_context->ports; }
    ServiceContext& Context() { return *m_context; }
    Accounts& Members() { return *m_accounts; }
    Catalogue& Songs() { return *m_catalogue; }
    // Scans the song folders now (the catalogue thread does it every few seconds).
    size_t ScanSongs() { return m_catalogue->Scan(); }

    // Adds a member to the data folder's database (made when missing), whether or not
    // a service runs on it; false with the reason in error.
    static bool AddMember(const std::filesystem::path& dataFolder, const std::string& name,
                          const std::string& password, std::string& error);

    // At the first start: the member "demo" with a new random password, which is
    // returned so it can be shown once; none when there are members already.
    std::optional<std::string> CreateFirstMember();

private:
    LocalService() = default;
    bool Open(const ServiceOptions& options, std::string& error);
    bool OpenPorts(const ServiceOptions& options, std::string& error);
    void ScanLoop(int seconds);

    int m_lockHandle = -1;   // the data folder's lock, held while the service lives
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Accounts> m_accounts;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<Uploads> m_uploads;
    std::unique_ptr<ServiceContext> m_context;
    std::vector<std::unique_ptr<CommandTable>> m_tables;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    karvo::Event m_stop{karvo::Event::Reset::Manual};
    karvo::WorkerThread m_scanThread;
    bool m_stopped = false;
};

}  // namespace karvo::service
