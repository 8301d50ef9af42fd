/*
 * Runs all the services of one data folder in one process, each kind on its own port of 127.0.0.1.
 * Start first calls Open, which claims the folder and builds the database, the stores and the
 * shared context, then OpenPorts, which fills the command tables and binds the listeners, and last
 * starts the catalogue's repeated scan. Requests go from a listener through its handler to a
 * command table or the web router, and these work on the shared context. Stop ends the scan and
 * the listeners while the tables and the context still exist. AddMember stands apart and needs
 * only the data folder.
 */
#include "app/local_service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/local_file.h"
#include "core/packet_server.h"
#include "core/service_log.h"
#include "handlers/handlers.h"
#include "store/credentials.h"
#include "store/schema.h"
#include "web/web_pages.h"

namespace karvo::service {
namespace {

namespace fs = std::filesystem;

// Counted before hex coding: the key file holds 64 characters.
constexpr size_t kServerKeyBytes = 32;
constexpr size_t kConnectionCap = 128;
// Seconds a connection may sit without a request. The room link's client sends its
// keep-alive after 40 quiet seconds; an upload waits on the member's disk between blocks.
constexpr int kIdleSeconds = 30;
// Three times the client's 40 seconds, so one late or lost keep-alive does not end a quiet room
// link.
constexpr int kRoomLinkIdleSeconds = 120;
constexpr int kUploadIdleSeconds = 60;
constexpr int kWebIdleSeconds = 10;
// The first start's member and the length of its password.
constexpr const char* kFirstMember = "demo";
// Six random bytes make a password of 12 hex digits.
constexpr size_t kFirstPasswordBytes = 6;

// A folder the service makes is the user's alone; one that exists keeps its permissions
// (the files the service writes in it are the user's alone in any case).
bool MakePrivateFolder(const fs::path& folder, std::string& error) {
    std::error_code code;
    const bool made = fs::create_directories(folder, code);
    if (code || !fs::is_directory(folder, code)) {
        error = "cannot make the folder " + folder.string();
        return false;
    }
    // Only a folder made by this call is narrowed, so a folder the user has opened to others on
    // purpose stays as it is.
    if (made) ::chmod(folder.c_str(), 0700);
    return true;
}

// The service's own key, made at the first start and kept in a file only the user reads.
std::optional<std::string> LoadServerKey(const fs::path& path) {
    // A file of any length but 64 characters, as a broken write would leave it, does not count as
    // a key and is replaced below.
    if (std::optional<std::string> key = ReadWholeFile(path.string(), 4096); key && key->size() == kServerKeyBytes * 2)
        return key;
    const std::string key = RandomHex(kServerKeyBytes);
    if (key.empty()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::nullopt;
    // A short write counts as a failure, and fsync puts the key on the disk before anything relies
    // on it; a key lost in a power cut would be replaced by a different one at the next start.
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) return std::nullopt;
    return key;
}

// A key that was never saved gives an empty string, which OpenPorts turns into port 0.
std::string SettingOf(Database& database, const std::string& key) {
    std::string value;
    database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT value FROM settings WHERE key = ?");
        if (query.Bind(1, key).Step()) value = query.Text(0);
    });
    return value;
}

// The web port does not come through here; OpenPorts gives it kWebIdleSeconds.
int IdleSecondsOf(ServiceKind kind) {
    switch (kind) {
        case ServiceKind::KNS: return kRoomLinkIdleSeconds;
        case ServiceKind::KUS: return kUploadIdleSeconds;
        default: return kIdleSeconds;
    }
}

}  // namespace

// On any failure the half-built service is destroyed on return, which stops what had started and
// gives up the folder's lock.
std::unique_ptr<LocalService> LocalService::Start(const ServiceOptions& options, std::string& error) {
    std::unique_ptr<LocalService> service(new LocalService());
    if (!service->Open(options, error) || !service->OpenPorts(options, error)) return nullptr;
    const int seconds = options.scanSeconds;
    // The thread borrows the service by raw pointer, which holds because Stop joins it before the
    // object goes. With scanSeconds at 0 or below there is no thread, and the scan in Open is the
    // only one made here.
    if (seconds > 0 && !service->m_scanThread.Start([raw = service.get(), seconds] { raw->ScanLoop(seconds); })) {
        error = "no thread for the catalogue";
        return nullptr;
    }
    return service;
}

bool LocalService::Open(const ServiceOptions& options, std::string& error) {
    Log().SetQuiet(options.quiet);
    DataFolder folder{options.dataFolder};
    for (const fs::path& place : {folder.root, folder.Songs(), folder.HeadImages(), folder.Recordings(),
                                  folder.Uploads(), folder.Tones()}) {
        if (!MakePrivateFolder(place, error)) return false;
    }
    // One service per data folder: a second would share its database and rewrite the
    // programs' files with ports of its own.
    const fs::path lockFile = folder.root / "service.lock";
    // The lock lives as long as this descriptor, so it is kept in a member until the destructor. A
    // lock file left by a crash does no harm, since the system drops the lock with the process.
    // O_CLOEXEC keeps a program started from here from holding it on.
    m_lockHandle = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockHandle < 0 || ::flock(m_lockHandle, LOCK_EX | LOCK_NB) != 0) {
        error = "another service runs on the data folder " + folder.root.string();
        return false;
    }
    // Opened only once the lock is held, so a start that is refused does not touch the running
    // service's log.
    Log().OpenFile(folder.LogFile().string());
    m_database = Database::Open(folder.Database().string(), error);
    if (!m_database || !MigrateSchema(*m_database)) {
        if (error.empty()) error = "the database cannot be brought up to date";
        return false;
    }
    std::optional<std::string> key = LoadServerKey(folder.KeyFile());
    if (!key) {
        error = "cannot make or read the service key " + folder.KeyFile().string();
        return false;
    }
    std::vector<std::string> songFolders{folder.Songs().string()};
    for (const fs::path& extra : options.songFolders) songFolders.push_back(extra.string());
    m_accounts = std::make_unique<Accounts>(*m_database);
    m_catalogue = std::make_unique<Catalogue>(*m_database, songFolders);
    m_uploads = std::make_unique<Uploads>(*m_database, folder.Uploads(), folder.Recordings());
    // The ports are still empty here; OpenPorts fills them in as it binds.
    m_context = std::unique_ptr<ServiceContext>(
        new ServiceContext{*m_database, *m_accounts, *m_catalogue, *m_uploads, folder, *key, {}});
    m_uploads->Recover();
    m_accounts->PruneSessions();
    // This first scan runs before any port is open, so clients find the songs from their first
    // request; a large collection makes the start wait for it.
    Log().Info("catalogue: %zu songs", m_catalogue->Scan());
    return true;
}

bool LocalService::OpenPorts(const ServiceOptions& options, std::string& error) {
    // Each table is held by its own pointer, so the address returned stays good for the handlers
    // while m_tables grows.
    auto table = [this](const char* name) {
        m_tables.push_back(std::make_unique<CommandTable>(name));
        return m_tables.back().get();
    };
    ServiceContext& context = *m_context;
    CommandTable* main = table("main service");
    main->SetNotServedResult(-2206);
    AddServerListHandlers(*main, context);
    AddAccountHandlers(*main, context);
    AddProfileHandlers(*main, context);
    AddChargeHandlers(*main, context);
    AddSongBookHandlers(*main, context);
    AddAlbumHandlers(*main, context);
    AddHeadImageHandlers(*main, context);
    CommandTable* room = table("room service");
    AddRoomHandlers(*room, context);
    CommandTable* upload = table("upload service");
    AddUploadHandlers(*upload, context);
    CommandTable* songs = table("song service");
    AddSongHandlers(*songs, context);
    CommandTable* scene = table("scene service");
    AddSceneHandlers(*scene, context);
    CommandTable* update = table("update service");
    AddUpdateHandlers(*update, context);
    // This table gets no command handlers, only the result for commands not served.
    CommandTable* video = table("video service");
    video->SetNotServedResult(-2201);
    const HttpRouter web = MakeWebRouter(context);

    // A null table tells the loop below to serve the kind as web pages.
    auto tableOf = [&](ServiceKind kind) -> CommandTable* {
        switch (kind) {
            case ServiceKind::KMS: case ServiceKind::KIS: case ServiceKind::KPS: return main;
            case ServiceKind::KNS: return room;
            case ServiceKind::KUS: return upload;
            case ServiceKind::KDS: return songs;
            case ServiceKind::SCENEKDS: return scene;
            case ServiceKind::SUS: return update;
            case ServiceKind::KVS: return video;
            case ServiceKind::HTTP: return nullptr;
        }
        return nullptr;
    };

    // Binds every port without serving yet. With a port base of 9000 the third kind gets 9002;
    // without a base each kind tries the port it had last time, or any free one if none is saved.
    for (size_t i = 0; i < kServiceCount; ++i) {
        const ServiceKind kind = kServiceKinds[i];
        const std::string name = ServiceKindName(kind);
        ConnectionHandler handler;
        if (CommandTable* commands = tableOf(kind)) {
            const int idle = options.requestSeconds > 0 ? options.requestSeconds : IdleSecondsOf(kind);
            handler = [commands, idle](BaseSock& socket, Deadline& deadline) {
                ServePackets(socket, deadline, *commands, idle);
            };
        } else {
            const int idle = options.requestSeconds > 0 ? options.requestSeconds : kWebIdleSeconds;
            // The router is captured by value, as the local one ends with this method while the
            // handler lives on in its listener.
            handler = [web, idle](BaseSock& socket, Deadline& deadline) { ServeHttp(socket, deadline, web, idle); };
        }
        auto listener = std::make_unique<Listener>(name, handler, kConnectionCap);
        const std::string previous = SettingOf(*m_database, "port." + name);
        uint16_t port = options.portBase ? static_cast<uint16_t>(*options.portBase + i)
                                         : static_cast<uint16_t>(std::atoi(previous.c_str()));
        std::string bindError;
        if (!listener->Start(port, bindError)) {
            // A port asked for through the base must be exactly that one, and port 0 has already
            // tried any free one, so neither is tried again.
            if (options.portBase || port == 0) {
                error = name + " cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + bindError;
                return false;
            }
            // The last run's port is taken now: any free one will do.
            listener = std::make_unique<Listener>(name, handler, kConnectionCap);
            if (!listener->Start(0, bindError)) {
                error = name + " cannot listen: " + bindError;
                return false;
            }
        }
        // Asks the listener, since for port 0 the number is known only after binding.
        context.ports.port[i] = listener->Port();
        m_listeners.push_back(std::move(listener));
    }
    // Saved under the same "port." names that SettingOf reads above, so the next start can try
    // these ports again.
    m_database->Write([&](Connection& db) {
        for (size_t i = 0; i < kServiceCount; ++i) {
            Statement save = db.Prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
            save.Bind(1, std::string("port.") + ServiceKindName(kServiceKinds[i])).Bind(2, std::to_string(context.ports.port[i]));
            if (!save.Run()) return false;
        }
        return true;
    });
    // Serving waits until every port is bound and entered in the context, so no client can ask for
    // the server list while a port in it is still missing.
    for (auto& listener : m_listeners) {
        if (!listener->Serve(error)) return false;
    }
    return true;
}

// Waits before it scans, as Open has just done so. Wait returns true once Stop sets the event,
// which ends the loop without sitting out the interval.
void LocalService::ScanLoop(int seconds) {
    while (!m_stop.Wait(seconds * 1000)) m_catalogue->Scan();
}

// Opens the database itself, bringing its schema up to date if needed, and takes no service lock,
// so it works whether or not a service runs on the folder.
bool LocalService::AddMember(const fs::path& dataFolder, const std::string& name, const std::string& password,
                             std::string& error) {
    if (!IsValidMemberName(name)) {
        error = "a member name is 1 to 32 letters, digits, '_', '-' or '.'";
        return false;
    }
    DataFolder folder{dataFolder};
    if (!MakePrivateFolder(folder.root, error)) return false;
    std::unique_ptr<Database> database = Database::Open(folder.Database().string(), error);
    if (!database || !MigrateSchema(*database)) {
        if (error.empty()) error = "the database cannot be brought up to date";
        return false;
    }
    Accounts accounts(*database);
    // Asked first so that a name already taken gets its own message, apart from a failure to
    // store.
    if (accounts.MemberId(name)) {
        error = "a member named " + name + " exists already";
        return false;
    }
    if (!accounts.CreateMember(name, password)) {
        error = "the member could not be stored";
        return false;
    }
    return true;
}

// Needs a started service. No value means either that members exist already or that making one
// failed; the caller cannot tell which.
std::optional<std::string> LocalService::CreateFirstMember() {
    if (m_accounts->HasMembers()) return std::nullopt;
    const std::string password = RandomHex(kFirstPasswordBytes);
    if (password.empty() || !m_accounts->CreateMember(kFirstMember, password)) return std::nullopt;
    return password;
}

// May be called more than once; the destructor calls it again. The event must be set before the
// join, because ScanLoop ends on nothing else.
void LocalService::Stop() {
    if (m_stopped) return;
    m_stopped = true;
    m_stop.Set();
    m_scanThread.Join();
    for (auto& listener : m_listeners) listener->Stop();
    m_listeners.clear();
}

// The lock goes only after Stop, so another service cannot claim the folder while this one still
// scans or answers.
LocalService::~LocalService() {
    Stop();
    if (m_lockHandle >= 0) ::close(m_lockHandle);
}

}  // namespace karvo::service
