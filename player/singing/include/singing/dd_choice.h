// CDDChoice: the small modal panel in which the member chooses, when ordering a song,
// between the song's own key ("原调") and the member's key ("您的曲调"). Arrows and the
// mouse choose, Enter or a click closes, and three seconds without input close it with
// the row chosen so far.
#pragma once

#include <vector>

#include "kvgdi/image.h"
#include "uikit/list_base.h"

struct ToneState;

class CDDChoice : public CListBase {
public:
    static constexpr UINT IDD = 1099;
    static constexpr UINT_PTR TIMER_CHOICE_TIMEOUT = 65562;
    static constexpr UINT kTimeoutMs = 3000;
    static constexpr int kAreaString = 5000;
    static constexpr int kMaximumRowHeight = 54;
    static constexpr int kRowGap = 5;

    // Rows: the song's own key, then one per member's key entry that is set.
    CDDChoice(kvwin::Wnd* parent, const ToneState& tone);
    ~CDDChoice() override;

    int SelectedRow() const { return m_selected; }
    int RowCount() const { return static_cast<int>(m_values.size()); }
    // The key choice of a row (0 for the song's own key, i for the member's entry i).
    int ChoiceValue(int row) const;
    const std::vector<RECT>& RowRects() const { return m_rows; }
    int RowHeight() const { return m_rowHeight; }

    BOOL PreTranslateMessage(MSG* message) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void OnButtonClick(int id) override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    void LayOutRows();
    int RowAt(POINT point) const;
    void Select(int row);
    void RestartTimeout();

    int m_selected = 0;
    RECT m_area{};   // string 5000's rectangle
    int m_rowHeight = kMaximumRowHeight;
    std::vector<RECT> m_rows;
    std::vector<int> m_values;
    kvgdi::Bitmap* m_avatar = nullptr;
};

// The rows' layout in the choice area for n member's keys (n + 1 rows): the row height
// from 54 down by 2 until the rows and their gaps fit, the rows centred in the area.
std::vector<RECT> LayOutKeyChoiceRows(const RECT& area, int memberKeys, int& rowHeight);
