// What the local service recorded, read beside it while it runs: its database (opened
// read-only; the service writes in WAL mode, so a reader never holds it up) and its log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace evening {

class ServiceRecords {
public:
    explicit ServiceRecords(std::filesystem::path dataFolder) : m_folder(std::move(dataFolder)) {}

    // The first column of the first row of a query with text parameters; none when the query
    // fails or finds no row.
    std::optional<std::string> Text(const std::string& sql, const std::vector<std::string>& parameters = {}) const;
    std::optional<int64_t> Number(const std::string& sql, const std::vector<std::string>& parameters = {}) const;

    // The log's lines that hold the text.
    std::vector<std::string> LogLines(const std::string& text) const;
    std::string Log() const;

private:
    std::filesystem::path m_folder;
};

}  // namespace evening
