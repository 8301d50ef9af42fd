// A temporary folder for the shell's tests, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "karvo/text_codec.h"

namespace shelltest {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/karvo-shell-XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    std::wstring Path(const std::string& name = "") const { return karvo::Utf8ToWide(m_path + "/" + name); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_path + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream file(m_path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

}  // namespace shelltest
