// The singers of a category or a search, twelve a page; choosing one opens the song list
// of that singer. Pages stay in one singer page cache for the query of the last opened
// singer page, filled on the window thread as the replies arrive.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "player/neighbours/song_selection.h"
#include "selection/grid_list_page.h"

namespace selection {

// The pages of the singer query of the last opened singer page, by page number.
class SingerPages {
public:
    // A copy of the page's singers; empty when it has not arrived.
    std::vector<player::SingerRecord> Page(int page) const;
    void Store(int page, std::vector<player::SingerRecord> rows);
    void Clear() { m_pages.clear(); }
    int Count() const { return int(m_pages.size()); }

private:
    std::map<int, std::vector<player::SingerRecord>> m_pages;
};
SingerPages& SingerPageCache();

class CSingerListPage : public CGridListPage {
public:
    CSingerListPage(const std::wstring& windowName, kvwin::Wnd* parent, UINT templateId = kSingerListTemplate);
    ~CSingerListPage() override;

    void SetTypeImage(const std::wstring& imageName);
    const std::wstring& TypeImage() const { return m_typeImage; }
    void SetQuery(int kind, const std::wstring& keyword);
    int QueryKind() const { return m_kind; }
    const std::wstring& Keyword() const { return m_keyword; }
    void StartQuery();
    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pageCount; }
    const std::vector<player::SingerRecord>& Singers() const { return m_current; }

    void HidePage() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    int FilledCount() const override { return int(m_current.size()); }
    void ActivateItem(int index) override;
    void NextPage() override;
    void PrevPage() override;
    void DrawPage(kvgdi::Graphics* graphics, int page, int focused) override;
    int PageCountShown() const override { return m_pageCount; }
    int CurrentPageNumber() const override { return m_currentPage; }
    std::wstring PageNumberText() const override;
    bool SlideStep(int& offset, int height, int direction) override;

private:
    void GoToPage(int direction);
    void OnPageArrived(int page);
    void OnListData(LPARAM failed);
    void RequestPage(int page);

    int m_kind = 0;
    std::wstring m_keyword;
    std::wstring m_typeImage;
    int m_pageCount = 1;
    int m_currentPage = 1;
    int m_previousPage = 1;
    std::vector<player::SingerRecord> m_current;
    std::vector<player::SingerRecord> m_previous;
    float m_progress = 0.0f;
    int m_pendingDirection = 40;   // of the page change waiting for its page
};

// What the shell's network results call when a singer page arrived (window thread): the
// page's singers, rows past twelve dropped, into the cache, and the open singer page told.
// An empty page or one whose header is not to be believed is a failed request: the open
// singer page shows "NoInformation". False then.
bool StoreSingerListPage(const std::vector<player::SingerRecord>& rows, int currentPage);

}  // namespace selection
