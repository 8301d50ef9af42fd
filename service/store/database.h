// The service's one SQLite file: a writer connection behind a lock and a small pool of
// reader connections (WAL lets readers run beside the writer), prepared statements
// with their bindings, and transactions that roll back unless committed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace karvo::service {

// One prepared statement of a connection; finalized with the object.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_statement != nullptr; }
    // Parameters count from 1, as SQLite numbers them.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    Statement& BindNull(int index);
    // True while a row is there; false at the end or on an error (Failed then says so).
    bool Step();
    bool Failed() const { return m_failed; }
    // Runs a statement that returns no rows; false on an error.
    bool Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
};

// One open connection.
class Connection {
public:
    explicit Connection(sqlite3* db) : m_db(db) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Statement Prepare(std::string_view sql) { return Statement(m_db, sql); }
    // Runs statements that take no parameters; false on the first error.
    bool Execute(std::string_view sql);
    int64_t LastInsertId() const;
    int Changes() const;
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db;
};

class Database {
public:
    // Opens (creating) the file in WAL mode; null with the reason in error on failure.
    static std::unique_ptr<Database> Open(const std::string& path, std::string& error);
    ~Database();

    // Runs work with the writer connection inside one transaction, committed when work
    // returns true; false when work returned false or the commit failed.
    bool Write(const std::function<bool(Connection&)>& work);
    // Runs work with a reader connection (a snapshot of the last commit).
    void Read(const std::function<void(Connection&)>& work);

private:
    explicit Database(std::string path) : m_path(std::move(path)) {}
    std::unique_ptr<Connection> OpenConnection(bool writer, std::string& error) const;

    std::string m_path;
    std::mutex m_writeLock;
    std::unique_ptr<Connection> m_writer;   // guarded by m_writeLock
    std::mutex m_poolLock;
    std::vector<std::unique_ptr<Connection>> m_readers;   // idle readers; guarded by m_poolLock
};

}  // namespace karvo::service
