/*
 * Wraps SQLite so that callers hand in a callback and get a connection with its transaction
 * already handled. Write runs callbacks one after another on the single writer; Read lends each
 * callback a reader of its own from the pool, or opens one. Connections are opened without
 * SQLite's own mutex, so the two locks and the lending are what keep a connection to one thread at
 * a time. Callbacks must not nest a Write in a Write, as the lock is not recursive, nor in a Read,
 * which may itself be holding that lock.
 */
#include "store/database.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include "core/service_log.h"

namespace karvo::service {
namespace {

// Readers kept open for reuse; more can be open at a peak and are closed after it.
constexpr size_t kIdleReaderCap = 64;
// How long a statement waits for a lock another connection holds.
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

// A failed prepare is logged and remembered rather than thrown: the Bind calls then do nothing and
// Step and Run return false, so a caller can chain them and test only the end.
Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
        Log().Error("database: cannot prepare a statement: %s", sqlite3_errmsg(db));
        m_statement = nullptr;
        m_failed = true;
    }
}

Statement::~Statement() { sqlite3_finalize(m_statement); }

Statement& Statement::Bind(int index, int64_t value) {
    if (m_statement) sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries may be bound.
    if (m_statement) sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    if (m_statement) sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (m_statement) sqlite3_bind_null(m_statement, index);
    return *this;
}

// Stop at the first false: stepping a finished statement again would run it from the start.
bool Statement::Step() {
    if (!m_statement || m_failed) return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        Log().Error("database: a statement failed: %s", sqlite3_errmsg(m_db));
    }
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    return !m_failed;
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_statement, column); }

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_blob(m_statement, column);
    // The length is asked for after the blob pointer, the order SQLite documents, and it keeps
    // text with embedded zero bytes whole. NULL and empty values both come back as an empty
    // string.
    const int length = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(static_cast<const char*>(text), static_cast<size_t>(length)) : std::string();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

Connection::~Connection() { sqlite3_close_v2(m_db); }

bool Connection::Execute(std::string_view sql) {
    char* message = nullptr;
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    Log().Error("database: %s", message ? message : "statement failed");
    sqlite3_free(message);
    return false;
}

int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

int Connection::Changes() const { return sqlite3_changes(m_db); }

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& error) {
    std::unique_ptr<Database> database(new Database(path));
    // The file holds password hashes: nobody else reads it.
    const mode_t previous = umask(077);
    database->m_writer = database->OpenConnection(true, error);
    umask(previous);
    if (!database->m_writer) return nullptr;
    return database;
}

Database::~Database() = default;

std::unique_ptr<Connection> Database::OpenConnection(bool writer, std::string& error) const {
    sqlite3* db = nullptr;
    const int flags = writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX
                             : SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; its message must be copied before
        // the handle is closed.
        error = db ? sqlite3_errmsg(db) : "cannot open the database";
        sqlite3_close_v2(db);
        return nullptr;
    }
    auto connection = std::make_unique<Connection>(db);
    // Set before the switch to WAL below, so that this too waits for a lock instead of failing at
    // once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL: readers see the last commit while the writer works. NORMAL syncs the log at
    // checkpoints: a crash of the process loses no commit, which is what a restart needs.
    if (writer && !connection->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) {
        error = "cannot switch the database to WAL";
        return nullptr;
    }
    return connection;
}

bool Database::Write(const std::function<bool(Connection&)>& work) {
    std::lock_guard<std::mutex> guard(m_writeLock);
    Connection& connection = *m_writer;
    // IMMEDIATE takes the write lock at the start, so a busy file shows here, before work has run,
    // and not halfway through it.
    if (!connection.Execute("BEGIN IMMEDIATE")) return false;
    if (!work(connection)) {
        connection.Execute("ROLLBACK");
        return false;
    }
    if (connection.Execute("COMMIT")) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this shared connection
    // would then fail.
    connection.Execute("ROLLBACK");
    return false;
}

void Database::Read(const std::function<void(Connection&)>& work) {
    std::unique_ptr<Connection> reader;
    {
        // The pool lock covers only the hand-over, so neither opening a connection nor running
        // work blocks other readers.
        std::lock_guard<std::mutex> guard(m_poolLock);
        if (!m_readers.empty()) {
            reader = std::move(m_readers.back());
            m_readers.pop_back();
        }
    }
    if (!reader) {
        std::string error;
        reader = OpenConnection(false, error);
        if (!reader) {
            // A reader could not be had: read through the writer instead, one at a time.
            Log().Error("database: no reader connection: %s", error.c_str());
            std::lock_guard<std::mutex> guard(m_writeLock);
            work(*m_writer);
            return;
        }
    }
    // The snapshot is taken at the first query and held until COMMIT, so several queries in one
    // work agree with each other.
    reader->Execute("BEGIN");
    work(*reader);
    reader->Execute("COMMIT");
    std::lock_guard<std::mutex> guard(m_poolLock);
    // Past 64 idle readers this one is not kept; it closes on return, after the guard has released
    // the lock.
    if (m_readers.size() < kIdleReaderCap) m_readers.push_back(std::move(reader));
}

}  // namespace karvo::service
