// The queue's files in the record folder: a recording's files deleted with its record,
// the engine's work files cleaned at exit, and ring tones filed under their letter.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "karvo/text_codec.h"
#include "recording/upload_manager.h"

namespace {

namespace fs = std::filesystem;

void RemoveIfPresent(const std::wstring& path) {
    if (path.empty()) return;
    std::error_code error;
    fs::remove(fs::path(karvo::WideToUtf8(path)), error);
}

std::wstring Lowered(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Removes the regular files directly in the folder whose lower-cased name the test takes.
template <class Matches>
void RemoveFilesOf(const std::wstring& folder, Matches matches) {
    if (folder.empty()) return;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(karvo::WideToUtf8(folder)), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code statusError;
        if (!it->is_regular_file(statusError) || it->is_symlink(statusError)) continue;
        if (!matches(Lowered(karvo::Utf8ToWide(it->path().filename().string())))) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

bool EndsWith(const std::wstring& text, const wchar_t* end) {
    const std::wstring tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsPlainName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

// rename(2) replaces the target; this never does. Where the file system cannot rename
// without replacing, a hard link (which fails on an existing name) and an unlink do it.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

int CUploadManager::DeleteRecord(const std::wstring& key) {
    UploadRecord removed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_records.find(key);
        if (found == m_records.end()) return 1;
        removed = std::move(found->second);
        m_records.erase(found);
    }
    RemoveIfPresent(removed.videoPath);
    RemoveIfPresent(removed.wavePath);
    RemoveIfPresent(removed.lyricPath);
    RemoveIfPresent(removed.FilePath);
    RemoveFilesOf(m_setup.recordFolder ? m_setup.recordFolder() : L"",
                  [](const std::wstring& name) { return EndsWith(name, L".pcm"); });
    return 1;
}

int CUploadManager::CleanWorkFolder() {
    RemoveFilesOf(m_setup.recordFolder ? m_setup.recordFolder() : L"", [](const std::wstring& name) {
        return EndsWith(name, L".pcm") || EndsWith(name, L".wav") || EndsWith(name, L".txt") ||
               name.find(L".kvcr") != std::wstring::npos;
    });
    return 1;
}

bool CUploadManager::AddRingTone(char letter, const std::wstring& name, const std::wstring& madePath, int) {
    const std::wstring folder = m_setup.recordFolder ? m_setup.recordFolder() : L"";
    if (folder.empty() || !IsPlainName(name) || letter < 'A' || letter > 'Z') return false;
    std::wstring key(1, static_cast<wchar_t>(letter));
    key += L"-" + name;
    return MoveWithoutReplacing(karvo::WideToUtf8(madePath), karvo::WideToUtf8(folder + L"/" + key + L".mp3"));
}
