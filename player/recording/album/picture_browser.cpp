/*
 * Keeps a stack of visited places, the entries of the topmost one, and a list of chosen pictures
 * that outlives moves between places. Start puts the desktop on the stack; Open pushes or pops a
 * place and has List rebuild the entries and go back to page 1. Choose and RemoveFromList keep the
 * entries' marks and the chosen list in step, while ListFolder restores the marks from that list
 * when a folder is shown again. The entries and the chosen list are paged separately.
 */
#include "picture_browser.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "karvo/text_codec.h"

namespace recording {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kComputerName = L"我的电脑";
constexpr const wchar_t* kBackName = L"返回";

std::wstring LowerCase(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Case is ignored, so "A.JPG" passes. The name must be longer than the extension, so a file called
// just ".jpg" does not.
bool IsPictureName(const std::wstring& name) {
    const std::wstring lower = LowerCase(name);
    for (const wchar_t* extension : {L".png", L".jpg", L".bmp"}) {
        const std::wstring tail(extension);
        if (lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
    return false;
}

}  // namespace

PictureBrowser::PictureBrowser(std::wstring desktopFolder, std::function<std::vector<kvwin::ComputerPlace>()> computerPlaces)
    : m_desktop(std::move(desktopFolder)), m_computerPlaces(std::move(computerPlaces)) {}

void PictureBrowser::Start() {
    m_places = {{Place::Kind::Desktop, m_desktop}};
    List();
}

void PictureBrowser::Open(int index) {
    if (index < 0 || index >= EntryCount()) return;
    const BrowserEntry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.kind == BrowserEntryKind::Picture) return;
    // Entry 0 is the way out of the current place. A pop happens only when more than the desktop
    // is on the stack, so the desktop stays at the bottom and List has a place to read.
    if (index == 0) {
        if (AtDesktop()) m_places.push_back({Place::Kind::Computer, {}});
        else m_places.pop_back();
    } else {
        // entry refers into m_entries, which List clears; its path has to be on the stack before
        // that call.
        m_places.push_back({Place::Kind::Folder, entry.path});
    }
    List();
}

void PictureBrowser::List() {
    m_entries.clear();
    const Place& place = m_places.back();
    m_entries.push_back({AtDesktop() ? BrowserEntryKind::Computer : BrowserEntryKind::Back,
                         AtDesktop() ? kComputerName : kBackName, {}, false});
    if (place.kind == Place::Kind::Computer) {
        for (const kvwin::ComputerPlace& disk : m_computerPlaces ? m_computerPlaces() : std::vector<kvwin::ComputerPlace>{})
            m_entries.push_back({BrowserEntryKind::Disk, disk.name, disk.path, false});
        // One past the last entry, meaning that this place has no pictures.
        m_firstPicture = EntryCount();
    } else {
        ListFolder(place.path);
    }
    // The first entry makes the count at least 1, so there is at least one page. Ten entries give
    // 9 / 10 + 1 = 1 page, eleven give 2.
    m_pageCount = (EntryCount() - 1) / kCellsPerPage + 1;
    m_page = 1;
}

// Sub-folders first, then pictures, each in name order; dot entries are the system's.
void PictureBrowser::ListFolder(const std::wstring& folder) {
    std::vector<BrowserEntry> folders;
    std::vector<BrowserEntry> pictures;
    std::error_code error;
    // A folder that can't be opened sets error and skips the loop, leaving only the way back; an
    // error midway ends the listing with what was found so far.
    for (fs::directory_iterator it(fs::path(karvo::WideToUtf8(folder)), fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::wstring name = karvo::Utf8ToWide(it->path().filename().string());
        if (name.empty() || name[0] == L'.') continue;
        std::error_code typeError;
        const std::wstring path = karvo::Utf8ToWide(it->path().string());
        if (it->is_directory(typeError)) {
            folders.push_back({BrowserEntryKind::Folder, name, path, false});
        } else if (it->is_regular_file(typeError) && IsPictureName(name)) {
            pictures.push_back({BrowserEntryKind::Picture, name, path, ChosenIndexOf(path) >= 0});
        }
    }
    // Compares by character code, so "Zoo.jpg" comes before "apple.jpg".
    const auto byName = [](const BrowserEntry& a, const BrowserEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(pictures.begin(), pictures.end(), byName);
    m_entries.insert(m_entries.end(), folders.begin(), folders.end());
    m_firstPicture = EntryCount();
    m_entries.insert(m_entries.end(), pictures.begin(), pictures.end());
}

// Ignores case, so a path that differs only in case counts as the same picture. Gives -1 when the
// picture isn't chosen.
int PictureBrowser::ChosenIndexOf(const std::wstring& path) const {
    const std::wstring wanted = LowerCase(path);
    for (size_t i = 0; i < m_chosen.size(); ++i)
        if (LowerCase(m_chosen[i]) == wanted) return static_cast<int>(i);
    return -1;
}

// With 23 entries, page 3 holds 23 - 20 = 3; a full page is cut to 10.
int PictureBrowser::EntriesOnPage() const {
    return std::clamp(EntryCount() - (m_page - 1) * kCellsPerPage, 0, kCellsPerPage);
}

bool PictureBrowser::NextPage() {
    if (m_page >= m_pageCount) return false;
    ++m_page;
    return true;
}

bool PictureBrowser::PreviousPage() {
    if (m_page <= 1) return false;
    --m_page;
    return true;
}

void PictureBrowser::Choose(int index) {
    if (index < 0 || index >= EntryCount()) return;
    BrowserEntry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.kind != BrowserEntryKind::Picture) return;
    entry.chosen = !entry.chosen;
    if (entry.chosen) {
        m_chosen.push_back(entry.path);
    } else if (const int at = ChosenIndexOf(entry.path); at >= 0) {
        m_chosen.erase(m_chosen.begin() + at);
    }
    const int count = static_cast<int>(m_chosen.size());
    // Eight chosen pictures fill one page and the ninth opens a second: (9 - 1) / 8 + 1 = 2. With
    // none chosen, both page and page count are 0.
    m_listPageCount = count == 0 ? 0 : (count - 1) / kRowsPerListPage + 1;
    m_listPage = m_listPageCount;
}

void PictureBrowser::RemoveFromList(int position) {
    if (position < 0 || position >= static_cast<int>(m_chosen.size())) return;
    // Taken as a copy before the erase, to find the picture's entry if its folder is the one
    // shown. Entries of other folders need no change, since their marks are worked out anew when
    // listed.
    const std::wstring removed = LowerCase(m_chosen[static_cast<size_t>(position)]);
    for (BrowserEntry& entry : m_entries)
        if (entry.kind == BrowserEntryKind::Picture && LowerCase(entry.path) == removed) entry.chosen = false;
    m_chosen.erase(m_chosen.begin() + position);
    const int count = static_cast<int>(m_chosen.size());
    if (count == 0) {
        m_listPage = 0;
        m_listPageCount = 0;
        return;
    }
    const int pages = (count - 1) / kRowsPerListPage + 1;
    if (count <= kRowsPerListPage) m_listPage = 1;
    else if (pages < m_listPageCount) m_listPage = std::max(1, m_listPage - 1);
    m_listPageCount = pages;
}

int PictureBrowser::RowsOnListPage() const {
    const int count = static_cast<int>(m_chosen.size());
    // Page 0 stands for an empty list. Without this test the sum below would be count + 8 and
    // claim rows that don't exist.
    if (m_listPage <= 0) return 0;
    return std::clamp(count - (m_listPage - 1) * kRowsPerListPage, 0, kRowsPerListPage);
}

bool PictureBrowser::NextListPage() {
    if (m_listPage >= m_listPageCount) return false;
    ++m_listPage;
    return true;
}

bool PictureBrowser::PreviousListPage() {
    if (m_listPage <= 1) return false;
    --m_listPage;
    return true;
}

}  // namespace recording
