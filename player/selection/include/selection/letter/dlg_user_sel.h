// The letter choice: nine buttons (101 to 109) in three rows of three; a pick by mouse,
// arrow keys and P, or a digit key closes it at once with the pick's index (0 to 8). The
// ring tone maker runs it modally and turns the pick into the letter 'A' to 'I'.
#pragma once

#include "dialogs/named_page.h"

// The focus cell after an arrow key (cells 1 to 9, rows of three from the top left); any
// other key leaves the cell.
int MoveLetterCell(int cell, UINT key);

class CDlgUserSel : public CNamedPage {
public:
    static constexpr int kNoChoice = -1;
    explicit CDlgUserSel(kvwin::Wnd* parent);

    int Choice() const { return m_choice; }
    void SetChoice(int choice) { m_choice = choice; }
    int FocusCell() const { return m_cell; }
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // The idle timer is not serviced: the choice waits for the member.
    void OnTimer(UINT_PTR /*id*/) override {}

private:
    void FocusCellButton();

    int m_choice = kNoChoice;
    int m_cell = 1;
};
