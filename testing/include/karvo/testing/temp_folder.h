// A fresh folder under the system's temporary directory, removed with everything in it
// when the test ends; and the reading of a file a test has made.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "karvo-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The bytes of a file; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scratch folder of a program that runs for long, such as a fuzz target: made on
// first use and removed with everything in it when the program exits. A program that
// cannot have one stops, since writing into a shared folder instead would mix its files
// with others'.
inline const TempFolder& ProgramTempFolder() {
    static const TempFolder folder;
    if (folder.Path().empty()) std::abort();
    return folder;
}
