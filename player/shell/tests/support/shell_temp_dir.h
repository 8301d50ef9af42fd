// The shared temporary folder with the wide paths and whole-file reads and writes the
// shell's tests use.
#pragma once

#include <fstream>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"

namespace shelltest {

class TempFolder {
public:
    std::wstring Path(const std::string& name = "") const { return karvo::Utf8ToWide(m_folder.File(name)); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_folder.File(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read(const std::string& name) const { return FileText(m_folder.File(name)); }

private:
    ::TempFolder m_folder;
};

}  // namespace shelltest
