/*
 * Reads and edits INI-style text line by line, keeping the text of lines it does not touch. Load
 * detects the encoding and the line ending and splits the text; Get and Set work on that line
 * list, and Save joins it again in the detected form and replaces the file. A load that ends as
 * damaged blocks Save, so a file that could not be decoded is not overwritten. The two free
 * functions load the file anew on each call and keep no state between calls.
 */
#include "karvo/private_profile.h"

#include <cwctype>

#include "karvo/outside_file.h"
#include "karvo/replace_file.h"
#include "karvo/text_codec.h"

namespace karvo {

namespace {

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) text.remove_suffix(1);
    return text;
}

// Case is folded one character at a time with towupper, so the result depends on the C locale in
// force.
bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
    }
    return true;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::wstring_view> SectionName(std::wstring_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != L'[') return std::nullopt;
    // The first ']' ends the name and the rest of the line is ignored: "[ Main ] note" gives
    // "Main".
    const std::size_t close = line.find(L']');
    if (close == std::wstring_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing (comments start with ';').
std::optional<std::wstring_view> KeyName(std::wstring_view line) {
    const std::wstring_view trimmed = Trim(line);
    // A line that starts with '[' is never a key, so "[a=b" without a closing bracket is neither a
    // header nor an entry.
    if (trimmed.empty() || trimmed.front() == L';' || trimmed.front() == L'[') return std::nullopt;
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) return std::nullopt;
    return Trim(line.substr(0, equals));
}

bool HoldsLineBreak(std::wstring_view text) { return text.find_first_of(L"\r\n") != std::wstring_view::npos; }

// A text as a C string sees it: up to its first zero.
std::wstring_view UpToZero(std::wstring_view text) { return text.substr(0, text.find(L'\0')); }

// Strict decoding: every byte must belong to the text (the converters stop at the first
// illegal place, so a shorter re-encoding means the bytes were not that encoding).
bool DecodeUtf8(std::string_view bytes, std::wstring& text) {
    text = Utf8ToWide(bytes);
    return WideToUtf8(text).size() == bytes.size();
}

// An odd last byte is caught here too: 5 bytes decode to at most two units, which encode back to 4
// bytes, so the sizes differ.
bool DecodeUtf16(std::string_view bytes, std::wstring& text) {
    text = Utf16LeToWide(bytes);
    return WideToUtf16Le(text).size() == bytes.size();
}

}  // namespace

ProfileFile::LoadResult ProfileFile::Load(const std::string& path) {
    // Everything an earlier load left is reset first. A missing file thus leaves an empty,
    // undamaged UTF-8 profile with CRLF line ends, which Set and Save can fill.
    m_lines.clear();
    m_damaged = false;
    m_encoding = Encoding::Utf8;
    m_newline = L"\r\n";
    m_finalNewline = true;
    OutsideFileStatus status = OutsideFileStatus::Missing;
    const std::optional<std::string> read = ReadOutsideFile(path, kProfileFileCap, &status);
    if (status == OutsideFileStatus::Missing) return LoadResult::Missing;
    if (!read) {
        m_damaged = true;   // a pipe, a folder, an unreadable or oversized file: never replaced
        return LoadResult::Damaged;
    }
    const std::string& bytes = *read;

    std::wstring text;
    bool decoded = false;
    // The order of these tests matters. UTF-16 text commonly holds zero bytes, so its mark is
    // looked for before a zero byte rules the file out. ANSI comes last because valid UTF-8 bytes
    // can often be read in a code page as well, as the wrong characters.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        m_encoding = Encoding::Utf16Le;
        decoded = DecodeUtf16(std::string_view(bytes).substr(2), text);
    } else if (bytes.find('\0') != std::string::npos) {
        decoded = false;
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_encoding = Encoding::Utf8Bom;
        decoded = DecodeUtf8(std::string_view(bytes).substr(3), text);
    } else if (DecodeUtf8(bytes, text)) {
        decoded = true;
    } else {
        m_encoding = Encoding::Ansi;
        decoded = AnsiToWide(bytes, text);
    }
    if (!decoded) {
        m_damaged = true;
        return LoadResult::Damaged;
    }

    // One CRLF anywhere selects CRLF for the whole file, as does a text without a line break. A
    // file with mixed line ends is therefore written back with one kind.
    m_newline = text.find(L"\r\n") != std::wstring::npos || text.find(L'\n') == std::wstring::npos ? L"\r\n" : L"\n";
    m_finalNewline = text.empty() || text.back() == L'\n';
    std::size_t start = 0;
    // A final line break adds no empty line: "a\r\n" gives just "a" with m_finalNewline true,
    // while "a\r\nb" gives "a" and "b" with it false.
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
    return LoadResult::Loaded;
}

std::size_t ProfileFile::FindSection(std::wstring_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::optional<std::wstring_view> name = SectionName(m_lines[i]);
        if (name && SameName(*name, Trim(section))) return i;
    }
    return m_lines.size();
}

std::optional<std::wstring> ProfileFile::Get(std::wstring_view section, std::wstring_view key) const {
    // For an absent section FindSection returns the line count, so the loop starts past the end
    // and the result is nothing.
    for (std::size_t i = FindSection(section) + 1; i < m_lines.size(); ++i) {
        if (SectionName(m_lines[i])) break;
        const std::optional<std::wstring_view> name = KeyName(m_lines[i]);
        if (!name || !SameName(*name, Trim(key))) continue;
        std::wstring_view value = Trim(std::wstring_view(m_lines[i]).substr(m_lines[i].find(L'=') + 1));
        // One matching pair of quotes is taken off, and quotes inside it stay. The size test keeps
        // a lone quote from being taken as both ends.
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::wstring(value);
    }
    return std::nullopt;
}

// A false return leaves the lines unchanged, because every check comes before the first edit. A
// line break would split the entry into several lines, a '=' in the key would move the place where
// KeyName cuts, and a ']' would end the section name early.
bool ProfileFile::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    section = UpToZero(section);
    key = UpToZero(key);
    value = UpToZero(value);
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
    if (Trim(key).empty() || key.find(L'=') != std::wstring_view::npos || section.find(L']') != std::wstring_view::npos) {
        return false;
    }
    const std::wstring line = std::wstring(Trim(key)) + L"=" + std::wstring(value);
    // Checked now in the file's own encoding, so that one unencodable value is refused here
    // instead of making a later Save fail as a whole.
    if (!EncodeText(line) || !EncodeText(section)) return false;
    const std::size_t header = FindSection(section);
    if (header == m_lines.size()) {
        if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.emplace_back();
        m_lines.push_back(L"[" + std::wstring(Trim(section)) + L"]");
        m_lines.push_back(line);
        return true;
    }
    // Tracks the last line of the section that is not blank. With the header at 0, "a=1" at 1, a
    // blank line at 2 and the next header at 3, a new key goes in at 2, ahead of the blank line.
    std::size_t lastEntry = header;
    for (std::size_t i = header + 1; i < m_lines.size(); ++i) {
        if (SectionName(m_lines[i])) break;
        const std::optional<std::wstring_view> name = KeyName(m_lines[i]);
        if (name && SameName(*name, Trim(key))) {
            m_lines[i] = line;
            return true;
        }
        if (!Trim(m_lines[i]).empty()) lastEntry = i;
    }
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(lastEntry + 1), line);
    return true;
}

std::optional<std::string> ProfileFile::EncodeText(std::wstring_view text) const {
    // The converters stop at the first character they cannot take; a shortened file would
    // lose every line after it, so the text is converted whole or not at all.
    if (m_encoding == Encoding::Ansi) {
        std::string bytes;
        if (!WideToAnsiExact(text, bytes)) return std::nullopt;
        return bytes;
    }
    if (!IsWholeUnicodeText(text)) return std::nullopt;
    return m_encoding == Encoding::Utf16Le ? WideToUtf16Le(text) : WideToUtf8(text);
}

std::optional<std::string> ProfileFile::Encode() const {
    std::wstring text;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i];
        if (i + 1 < m_lines.size() || m_finalNewline) text += m_newline;
    }
    std::optional<std::string> bytes = EncodeText(text);
    if (!bytes) return std::nullopt;
    // Load cut the byte order mark off before decoding, so it is put back here.
    switch (m_encoding) {
        case Encoding::Utf16Le:
            return "\xFF\xFE" + *bytes;
        case Encoding::Utf8Bom:
            return "\xEF\xBB\xBF" + *bytes;
        case Encoding::Ansi:
        case Encoding::Utf8:
            break;
    }
    return bytes;
}

bool ProfileFile::Save(const std::string& path) const {
    if (m_damaged) return false;
    const std::optional<std::string> bytes = Encode();
    return bytes && ReplaceFileWhole(path, *bytes, FileFlush::ToDisk);
}

std::wstring GetPrivateProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue,
                                     const std::string& path, std::size_t capacity) {
    ProfileFile file;
    std::optional<std::wstring> value;
    if (file.Load(path) == ProfileFile::LoadResult::Loaded) value = file.Get(section, key);
    std::wstring text = value ? std::move(*value) : std::wstring(defaultValue);
    // The capacity counts a terminating zero: 5 leaves room for 4 characters, and both 0 and 1
    // give an empty text.
    const std::size_t limit = capacity == 0 ? 0 : capacity - 1;
    if (text.size() > limit) text.resize(limit);
    return text;
}

bool WritePrivateProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                               const std::string& path) {
    ProfileFile file;
    // A missing file is no obstacle: the entry goes into an empty profile and Save creates the
    // file.
    if (file.Load(path) == ProfileFile::LoadResult::Damaged) return false;
    return file.Set(section, key, value) && file.Save(path);
}

}  // namespace karvo
