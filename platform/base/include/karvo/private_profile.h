// Settings files in the private-profile ("INI") form that the programs share: "[section]"
// lines and "key=value" lines under them. Section and key names match without regard to
// case; the first of two equal names wins. A file is read in the encoding it was written
// in (UTF-16LE or UTF-8 with a byte-order mark, plain UTF-8, else the ANSI code page) and
// written back in it, with its own line breaks; lines nobody changed stay as they were.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// A settings file is a few kilobytes; a larger one is not one of ours and is not read.
inline constexpr std::size_t kProfileFileCap = 1u << 20;

class ProfileFile {
public:
    enum class LoadResult { Loaded, Missing, Damaged };

    // Reads the file (see karvo/outside_file.h). Damaged: not a regular file, unreadable,
    // larger than the cap, holding a zero byte, or text in no encoding above; the document
    // is then empty and Save refuses to replace the file.
    LoadResult Load(const std::string& path);

    // The value with surrounding white space removed, and one pair of matching quotes
    // around it; nothing when the section or the key is absent.
    std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;

    // Replaces the key's line, or adds the key at the end of its section, or the section
    // at the end of the file. Each text ends at its first U+0000, as a C string does.
    // False for a name or value that holds a line break (it would write lines of its own),
    // a key holding '=', a section holding ']', or text the file's encoding cannot hold.
    bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);

    // Writes the document through a temporary file in the same folder renamed over the
    // file, keeping its permissions; false, with the file unchanged, when anything fails,
    // the file was found damaged or its encoding cannot hold the whole document.
    bool Save(const std::string& path) const;

private:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Ansi };

    // The index of the section's header line, or lines.size() when absent.
    std::size_t FindSection(std::wstring_view section) const;
    // The bytes of text in the file's encoding; none when the encoding cannot hold all of it.
    std::optional<std::string> EncodeText(std::wstring_view text) const;
    std::optional<std::string> Encode() const;

    std::vector<std::wstring> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    std::wstring m_newline = L"\r\n";
    bool m_finalNewline = true;
    bool m_damaged = false;
};

// The Windows calls on it. The value is cut to capacity - 1 characters; a missing file,
// section or key gives the default (cut the same way).
std::wstring GetPrivateProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue,
                                     const std::string& path, std::size_t capacity = 260);
// Sets the key, making the file when it does not exist; false, with the file unchanged,
// when the file is damaged, the names or value cannot be written, or writing fails.
bool WritePrivateProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                               const std::string& path);

}  // namespace karvo
