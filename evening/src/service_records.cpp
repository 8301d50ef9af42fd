/*
 * Each query opens its own connection to the database, takes one value and closes it again, so no
 * lock or statement outlives a call. Number builds on Text, and LogLines on Log, which reads the
 * log file anew each time. Nothing is cached: two calls in a row may see different states of the
 * service.
 */
#include "service_records.h"

#include <sqlite3.h>

#include <sstream>

#include "karvo/testing/temp_folder.h"

namespace evening {

std::optional<std::string> ServiceRecords::Text(const std::string& sql, const std::vector<std::string>& parameters) const {
    sqlite3* database = nullptr;
    const std::string path = (m_folder / "service.db").string();
    std::optional<std::string> value;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(database, 5000);
        sqlite3_stmt* query = nullptr;
        // A query that does not compile leaves the statement null, which sqlite3_finalize accepts.
        if (sqlite3_prepare_v2(database, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
            for (std::size_t i = 0; i < parameters.size(); ++i) {
                // SQLite counts parameters from 1. All are bound as text, so a comparison with a
                // number depends on the column's type.
                sqlite3_bind_text(query, int(i + 1), parameters[i].c_str(), -1, SQLITE_TRANSIENT);
            }
            if (sqlite3_step(query) == SQLITE_ROW && sqlite3_column_type(query, 0) != SQLITE_NULL) {
                // The text belongs to the statement, so it is copied before the statement is
                // finalized. A NULL column gives none, an empty text gives an empty string.
                value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            }
        }
        sqlite3_finalize(query);
    }
    // Runs after a failed open too, since SQLite usually hands out a handle even then; closing
    // null does nothing.
    sqlite3_close(database);
    return value;
}

std::optional<int64_t> ServiceRecords::Number(const std::string& sql, const std::vector<std::string>& parameters) const {
    const std::optional<std::string> text = Text(sql, parameters);
    if (!text) return std::nullopt;
    // Text that does not start with a number gives 0, and "12 songs" gives 12.
    return std::strtoll(text->c_str(), nullptr, 10);
}

std::string ServiceRecords::Log() const { return FileText(m_folder / "service.log"); }

std::vector<std::string> ServiceRecords::LogLines(const std::string& text) const {
    std::vector<std::string> lines;
    std::istringstream log(Log());
    for (std::string line; std::getline(log, line);) {
        // An empty text is found in every line, so it returns the whole log.
        if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

}  // namespace evening
