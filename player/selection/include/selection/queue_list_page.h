// The songs waiting in the play queue, twelve a page: sing one again (plain or scored),
// move it to the front, remove it, or keep its song in the song book. The page lists a
// copy of the queue taken when it fills; before acting it finds the entry again in the
// pending queue by its serial number, so an entry that started or ended meanwhile is
// never touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/song_record.h"
#include "selection/grid_list_page.h"

class CBaseMisson;

namespace selection {

// One listed entry as the page copied it.
struct QueuedSong {
    std::uint64_t serial = 0;
    SongRecord song;
    int kind = 0;
};

class CDlgMissonList : public CGridListPage {
public:
    CDlgMissonList(const std::wstring& windowName, kvwin::Wnd* parent, UINT templateId = kQueueListTemplate);

    void SetListMode(int mode) { m_listMode = mode; }
    void SetTypeImage(const std::wstring& imageName);
    // Copies what the entries show; the entries themselves are not kept.
    void SetEntries(const std::vector<CBaseMisson*>& entries);
    // First page, focus on the first entry (or on the page buttons' row when empty).
    void ResetPages();
    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pageCount; }
    const std::vector<QueuedSong>& Entries() const { return m_entries; }
    std::wstring PageText() const;

protected:
    BOOL OnInitDialog() override;
    int FilledCount() const override;
    void ActivateItem(int index) override;
    void NextPage() override;
    void PrevPage() override;
    void DrawPage(kvgdi::Graphics* graphics, int page, int focused) override;
    int PageCountShown() const override { return m_pageCount; }
    int CurrentPageNumber() const override { return m_currentPage; }
    std::wstring PageNumberText() const override;
    bool SlideStep(int& offset, int height, int direction) override;
    std::wstring ItemToolTip(int index) const override;
    void OnButtonClick(int id) override;

private:
    void FillItems();
    void Act(const QueuedSong& song, int choice);
    void Refill();

    int m_listMode = 1;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_previousPage = 0;
    std::vector<QueuedSong> m_entries;
    std::wstring m_toolTips[kRowsPerPage];
    unsigned m_singerColour = 0xFF706E6E;
};

// The queue page's step rule: fast in the middle of the slide, three pixels a tick at
// both ends; true when the slide is over.
bool QueueSlideStep(int& offset, int height, int direction);

}  // namespace selection
