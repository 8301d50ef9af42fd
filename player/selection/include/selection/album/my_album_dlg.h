// The member's album page: two lists behind two tabs, the recordings waiting here to be
// uploaded (pause, resume, delete) and the recordings in the member's album on the server
// (open the page, share, delete), six rows a page. The album replies reach it as posted
// messages while the main dialog points at it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/named_page.h"
#include "karvonet/album_records.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "kvwin/tooltip.h"
#include "player/main_dialog_messages.h"
#include "selection/selection_common.h"

// Holds the state of one page window that shows either of two lists, chosen by m_mode, starting
// with the tasks. The focus, page number, page count and per-row state are single fields that
// serve both lists, so after a change of mode they describe the other list until they are set
// again. The hovered button names are held once per list, and album pages are held in a map by
// page number beside the current one.
class CMyAlbumDlg14 : public CNamedPage {
public:
    static constexpr int kRowsPerPage = 6;
    // One past the last row: rows run 0 to 5, so 6 means no row. It must stay outside the range of
    // kRowsPerPage if that changes.
    static constexpr int kNoRow = 6;
    static constexpr int kModeTasks = 0;
    static constexpr int kModeAlbums = 1;

    explicit CMyAlbumDlg14(kvwin::Wnd* parent);

    int Mode() const { return m_mode; }
    int Page() const { return m_page; }
    int PageCount() const { return m_pageCount; }
    int FocusRow() const { return m_focusRow; }
    int RowsDrawn() const { return m_rowsDrawn; }
    const std::vector<AlbumMicRecord>& AlbumPage() const { return m_albumPage; }
    // Any mode other than kModeAlbums reads the task list's name. The reference follows the
    // member, so copy it to keep the value across a later hover change.
    const std::wstring& HoveredButton() const { return m_mode == kModeAlbums ? m_hoveredAlbum : m_hoveredTask; }
    // count() looks without inserting, where operator[] would add an empty page. A page stored
    // with no rows still counts as cached.
    bool IsPageCached(int page) const { return m_cache.count(page) != 0; }
    RECT RowRect(int row) const;
    static RECT UploadingTab() { return RECT{3, 1, 108, 30}; }
    static RECT UploadedTab() { return RECT{125, 1, 230, 30}; }

    void ResetPages();
    void NextPage();
    void PrevPage();
    void ReloadList();
    void SetFocusRow(int row);
    void RequestAlbumPage();

    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void HidePage() override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    struct RowState {
        int marked = 0;
        std::wstring text;
        RECT rect{};
        int truncated = 0;
    };

    void UpdatePageButtons();
    void ClearRowMark();
    void ReadGeometry();
    void OnPageDown();
    void OnPageUp();
    void OnBack();
    void OnAlbumList(std::vector<AlbumMicRecord>* rows);
    void OnAlbumDeleted(int result);
    void OnAlbumAdded();
    void PageShow();
    void ActOnTask();
    void ActOnAlbum();
    void SendAlbumRequest();
    void ClampTaskFocus();
    bool HasRecords();
    void SetTip(kvwin::ToolTip& tip, const std::wstring& text);

    void DrawPageNumber(kvgdi::Graphics& graphics);
    void DrawTabs(kvgdi::Graphics& graphics);
    void DrawTaskRows(kvgdi::Graphics& graphics);
    void DrawAlbumRows(kvgdi::Graphics& graphics);
    void DrawRowTexts(kvgdi::Graphics& graphics, int row, const std::wstring& name, const std::wstring& time,
                      int timeLeft, int timeWidth);
    // A row not yet in the map is added with a zero mark and an empty rectangle. Passing kNoRow
    // would therefore add a seventh entry.
    RowState& Row(int row) { return m_rows[row]; }

    int m_mode = kModeTasks;
    int m_focusRow = kNoRow;
    int m_previousFocusRow = kNoRow;
    int m_rowsDrawn = 0;
    int m_page = 0;
    int m_pageCount = 0;
    std::map<int, RowState> m_rows;
    std::vector<std::wstring> m_taskKeys;
    std::vector<AlbumMicRecord> m_albumPage;
    std::map<int, std::vector<AlbumMicRecord>> m_cache;
    std::wstring m_hoveredAlbum;
    std::wstring m_hoveredTask;
    int m_listLeft = 0;
    int m_listTop = 0;
    int m_listWidth = 0;
    int m_rowHeight = 0;
    int m_nameWidth = 0;
    int m_timeLeft = 0;
    int m_timeWidth = 0;
    RECT m_listRect{};
    RECT m_pageNumberRect{468, 260, 528, 290};
    kvgdi::SolidBrush m_normalBrush{kvgdi::Color(0xFFFFFFFF)};
    kvgdi::SolidBrush m_focusBrush{kvgdi::Color(0xFF66FFFF)};
    // Both fonts are null until created, unlike the brushes, which are ready once the page is
    // constructed.
    std::unique_ptr<kvgdi::Font> m_normalFont;
    std::unique_ptr<kvgdi::Font> m_focusFont;
    kvgdi::StringFormat m_format;
    kvwin::ToolTip m_nameTip;
    kvwin::ToolTip m_buttonTip;
    std::wstring m_nameTipText;
    std::wstring m_buttonTipText;
    bool m_published = false;
};
