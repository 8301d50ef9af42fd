// What the photo album maker browses and keeps: the place shown (the desktop, "my
// computer" or a folder, each reached from the one before), its entries a page of ten at
// a time (the way back first, then folders, then pictures), and the chosen pictures in
// the order chosen, eight to a list page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kvwin/shell_folders.h"

namespace recording {

enum class BrowserEntryKind { Computer, Back, Disk, Folder, Picture };

struct BrowserEntry {
    BrowserEntryKind kind;
    std::wstring name;   // what the cell's label shows
    std::wstring path;   // a folder's, disk's or picture's; empty for the first cell
    bool chosen = false;
};

class PictureBrowser {
public:
    static constexpr int kCellsPerPage = 10;
    static constexpr int kRowsPerListPage = 8;

    PictureBrowser(std::wstring desktopFolder, std::function<std::vector<kvwin::ComputerPlace>()> computerPlaces);

    // The desktop listed, page 1.
    void Start();
    // An entry that is no picture: its folder or disk, or (the first entry) "my computer"
    // from the desktop, else the place before. Page 1 of the new place.
    void Open(int index);
    // A picture chosen, or unchosen when it was; the list shows its last page.
    void Choose(int index);
    // The chosen picture at a position of the whole list leaves it.
    void RemoveFromList(int position);

    bool AtDesktop() const { return m_places.size() == 1; }
    bool AtComputer() const { return m_places.back().kind == Place::Kind::Computer; }
    const std::vector<BrowserEntry>& Entries() const { return m_entries; }
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    int FirstPictureIndex() const { return m_firstPicture; }
    int Page() const { return m_page; }
    int PageCount() const { return m_pageCount; }
    // The number of entries on the page shown.
    int EntriesOnPage() const;
    bool NextPage();
    bool PreviousPage();

    const std::vector<std::wstring>& Chosen() const { return m_chosen; }
    int ListPage() const { return m_listPage; }
    int ListPageCount() const { return m_listPageCount; }
    int RowsOnListPage() const;
    bool NextListPage();
    bool PreviousListPage();
    void SetListPage(int page) { m_listPage = page; }

private:
    struct Place {
        enum class Kind { Desktop, Computer, Folder } kind;
        std::wstring path;
    };
    void List();
    void ListFolder(const std::wstring& folder);
    int ChosenIndexOf(const std::wstring& path) const;

    const std::wstring m_desktop;
    const std::function<std::vector<kvwin::ComputerPlace>()> m_computerPlaces;
    std::vector<Place> m_places;   // the desktop first, the place shown last
    std::vector<BrowserEntry> m_entries;
    int m_firstPicture = 1;
    int m_page = 1;
    int m_pageCount = 1;
    std::vector<std::wstring> m_chosen;
    int m_listPage = 0;
    int m_listPageCount = 0;
};

}  // namespace recording
