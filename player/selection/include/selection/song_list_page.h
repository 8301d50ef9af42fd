// The page that lists songs twelve at a time in two columns of six: a song query of the
// song service (list mode 1), the member's song book (3) or singing history (4). Pages
// arrive on the window thread (StoreSongListPage) and stay in the page's cache, so paging
// back and forth asks once per page; a page change slides the old page out and the new
// one in from one image drawn once. A row chosen opens the sing-or-record choice.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/named_page.h"
#include "kvgdi/image.h"
#include "kvwin/tooltip.h"
#include "selection/list_focus.h"
#include "selection/selection_common.h"
#include "selection/song_page_cache.h"

namespace selection {

inline constexpr int kSongQueryMode = 1;
inline constexpr int kSongBookMode = 3;
inline constexpr int kHistoryMode = 4;
inline constexpr UINT_PTR TIMER_SONG_PAGE_SLIDE = 1000;
inline constexpr int kSlideTickMs = 30;

// One drawn row: its place, its selection and whether its names were cut.
struct SongRowItem {
    int selected = 0;
    int overflow = 0;
    std::wstring toolTip;   // song name, two spaces, singer name
    RECT rect{};
};

class CSongListPage : public CNamedPage {
public:
    CSongListPage(const std::wstring& windowName, kvwin::Wnd* parent, UINT templateId = kSongListTemplate);
    ~CSongListPage() override;

    void SetListMode(int mode) { m_listMode = mode; }
    int ListMode() const { return m_listMode; }
    // The page's type picture: the SRC of "SongList\TypeImage", redrawn when shown.
    void SetTypeImage(const std::wstring& imageName);
    // A mode 1 query: the first page asked for, the download tip shown.
    void Query(int kind, const std::wstring& keyword);
    void NextPage();
    void PrevPage();
    void SetFocusRow(int index);
    void OrderSong(bool graded);
    void InsertSong();
    void RecordSong();
    // A reply page on the window thread; false, with nothing kept, for a page whose header
    // is not to be believed (the page then shows "NoInformation").
    bool StorePage(std::vector<SongRecord> rows);

    // What the page shows, for its openers and tests.
    int QueryKind() const { return m_queryKind; }
    const std::wstring& Keyword() const { return m_keyword; }
    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pageCount; }
    int FocusIndex() const { return m_focus.focus; }
    int FocusColumn() const { return m_focus.column; }
    bool Waiting() const { return m_waiting; }
    bool Busy() const { return m_busy; }
    bool Sliding() const { return m_sliding; }
    int SlideOffset() const { return m_slideOffset; }
    int SlideDirection() const { return m_slideDirection; }
    const RECT& ListRect() const { return m_listRect; }
    const SongPageCache& Cache() const { return m_cache; }
    // The rows the page acts on: the current page's, else the previous page's.
    const std::vector<SongRecord>& CurrentRows() const;
    const kvgdi::Bitmap* SlideImage() const { return m_slideImage.get(); }
    const SongRowItem* RowItem(int index) const;
    // The tool tip's text: a cut row's full names while the pointer is over it.
    const std::wstring& ToolTipText() const { return m_toolTipText; }

    void HidePage() override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void DrawStrings(kvgdi::Graphics* graphics) override { DrawStringsInClip(graphics, *this); }
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    void LayoutRows();
    void ShowPageButtons();
    void TakeButtonRects();
    void DrawPageNumber(kvgdi::Graphics* graphics);
    void DrawRows(kvgdi::Graphics* graphics, int page);
    void ClearRowSelection();
    void RequestPage(int page);
    void TurnPage(int step);
    void OnPageShow();
    void OnPageArrived();
    void OnListData(LPARAM failed);
    void EndSlide();
    void MoveFocus(UINT key);
    void HoverButtons(POINT screen);
    void RunChoice();
    void UpdateToolTip(const std::wstring& text);
    // The queueing operations on a copy of a row.
    void Order(const SongRecord& song, bool graded);
    void Insert(const SongRecord& song);
    void Record(const SongRecord& song);
    int PageOfRows() const;

    SongPageCache m_cache;
    int m_queryKind = 0;
    std::wstring m_keyword;
    int m_currentPage = 1;
    int m_previousPage = 1;
    int m_pageCount = 1;
    RECT m_listRect{};
    RECT m_buttonRects[5]{};   // screen rectangles of 301 to 305
    bool m_listShown = false;
    kvwin::ToolTip m_toolTip;
    std::wstring m_toolTipText;
    int m_x0 = 0;
    int m_y0 = 0;
    int m_rowHeight = 0;
    int m_listWidth = 0;
    int m_nameWidth = 0;
    int m_singerLeft = 0;
    int m_singerWidth = 0;
    unsigned m_nameColour = 0xFF000000;
    unsigned m_singerColour = 0xFF000000;
    unsigned m_selectedNameColour = 0xFF000000;
    unsigned m_selectedSingerColour = 0xFF000000;
    int m_listMode = kSongQueryMode;
    SongListFocus m_focus;
    int m_rowsDrawn = 0;
    std::map<int, SongRowItem> m_rowItems;
    int m_slideDirection = 40;
    int m_slideOffset = 0;
    bool m_sliding = false;
    float m_progress = 0.0f;
    float m_duration = 1.0f;
    float m_step = 0.05f;
    std::unique_ptr<kvgdi::Bitmap> m_slideImage;
    bool m_waiting = false;
    bool m_busy = false;
    bool m_inChoice = false;
};

// What the shell's network results call for the list page open when a page arrives:
// stores the rows in it (window thread); null or another kind of page keeps nothing.
bool StoreSongListPage(const std::vector<SongRecord>& rows, CListBase* listPage);

}  // namespace selection
