// The rank lists: a small host page ("CRankList") with two entries, the singers ranked by
// their total points ("CTotalpointsRankList") and every scored performance
// ("CSongsRankList"); a singer chosen in the first opens the singer's performances
// ("CSongsRankList_singer"). Rows are drawn, not windows; each performance row has a
// button that opens its score panel. Paging does not wrap.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/named_page.h"
#include "kvwin/tooltip.h"
#include "selection/rank/rank_layout.h"
#include "selection/rank/rank_records.h"
#include "uikit/ui_records.h"

// The host page of the two lists: 801 the total points, 802 the performances, 303 close,
// 304 the main menu, 305 cancel.
class CRankList : public CNamedPage {
public:
    explicit CRankList(kvwin::Wnd* parent);
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
};

class CSongsRankList : public CNamedPage {
public:
    static constexpr int kFirstRowButton = 200;
    static constexpr int kNextPage = 205;
    static constexpr int kPrevPage = 206;
    static constexpr int kClose = 207;
    static constexpr int kMainMenu = 208;
    static constexpr int kCancel = 209;

    // The score panel ("CScoreDetailWnd") run modally over the list for a score detail file.
    using ScorePanel = std::function<void(CSongsRankList& list, const std::wstring& detailPath)>;
    static void SetScorePanel(ScorePanel panel);

    CSongsRankList(const std::wstring& windowName, kvwin::Wnd* parent);
    ~CSongsRankList() override;

    void SetupPages(int singerFlag);
    void FilterBySinger(const std::wstring& singerName);
    void NextPage();
    void PrevPage();

    // The rows the list pages through: performances, or singers in the total points list.
    virtual int RecordCount() const { return int(m_rows.size()); }
    int RowsPerPage() const { return m_rowsPerPage; }
    int PageCount() const { return m_pageCount; }
    int PageNumber() const { return m_page; }
    int RowsShown() const { return m_rowsShown; }
    int FocusLine() const { return m_focusLine; }
    int FocusedControl() const { return m_focused; }
    const std::vector<RankRecord>& Rows() const { return m_rows; }
    const RankLayout& Layout() const { return m_layout; }

    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    virtual void DrawRows(kvgdi::Graphics& graphics);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A drawn row's click region.
    struct ClickRegion {
        RECT rect{};
        std::wstring text;
        bool overflow = false;
        kvgdi::RectF overflowBox;
    };

    BOOL OnInitDialog() override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void ReadLayout();
    void SetPaging();
    void HideRowButtons(int fromRow);
    void FocusControl(int id);
    // Moves the focus by an arrow key; false for other keys.
    bool MoveFocus(UINT key);
    int FirstRecord() const { return m_firstRecord; }
    bool PageButtonsShown() const { return m_pageCount > 1; }
    // The row's id when a point lies in a drawn row's click region (from 1), else 0.
    int RegionAt(POINT point) const;

    RankLayout m_layout;
    std::wstring m_keyText;
    std::vector<RankRecord> m_rows;
    std::vector<std::unique_ptr<UIButtonDef>> m_rowButtons;
    std::vector<ClickRegion> m_regions;
    int m_rowsPerPage = 5;
    int m_pageCount = 0;
    int m_page = 0;
    int m_firstRecord = 0;
    int m_rowsShown = 0;
    int m_focusLine = 2;
    int m_focused = kClose;
    int m_singerFlag = 0;
    kvwin::ToolTip m_toolTip;

private:
    void OpenScorePanel(int row);
};

class CTotalpointsRankList : public CSongsRankList {
public:
    explicit CTotalpointsRankList(kvwin::Wnd* parent);

    void SetupTotals();
    void OpenSingerList();
    const std::vector<TotalPointsRecord>& Singers() const { return m_singers; }
    int RecordCount() const override { return int(m_singers.size()); }

    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void DrawRows(kvgdi::Graphics& graphics) override;

protected:
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    std::vector<TotalPointsRecord> m_singers;
};
