#include "selection/letter/dlg_user_sel.h"

#include "dialogs/page_placement.h"
#include "kvwin/keys.h"
#include "selection/rank_album_templates.h"

namespace {

constexpr int kFirstButton = 101;
constexpr int kCells = 9;

UINT LetterTemplate() {
    RegisterRankAndAlbumTemplates();
    return kLetterChoiceTemplate;
}

// The digit of a main keyboard or keypad digit key 1 to 9, else 0.
int DigitOf(UINT key) {
    if (key >= '1' && key <= '9') return int(key - '0');
    if (key >= VK_NUMPAD1 && key <= VK_NUMPAD1 + 8) return int(key - VK_NUMPAD1) + 1;
    return 0;
}

}  // namespace

int MoveLetterCell(int cell, UINT key) {
    switch (key) {
    case VK_LEFT: return cell % 3 == 1 ? cell + 2 : cell - 1;
    case VK_RIGHT: return cell % 3 == 0 ? cell - 2 : cell + 1;
    case VK_UP: return cell - 3 <= 0 ? cell + 6 : cell - 3;
    case VK_DOWN: return cell + 3 > kCells ? cell - 6 : cell + 3;
    default: return cell;
    }
}

CDlgUserSel::CDlgUserSel(kvwin::Wnd* parent) : CNamedPage(LetterTemplate(), L"DlgUserSel", parent) {}

BOOL CDlgUserSel::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    m_cell = 1;
    player::dialogs::PlaceOverMainDialog(*this);
    PostMessage(WM_SETFOCUS);
    return result;
}

void CDlgUserSel::OnButtonClick(int id) {
    if (id >= kFirstButton && id < kFirstButton + kCells) m_choice = id - kFirstButton;
    EndDialog(IDOK);
}

void CDlgUserSel::OnCancel() { EndDialog(IDCANCEL); }

void CDlgUserSel::FocusCellButton() {
    if (kvwin::Wnd* button = GetDlgItem(100 + m_cell)) button->SetFocus();
}

BOOL CDlgUserSel::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CNamedPage::PreTranslateMessage(message);
    const UINT key = UINT(message->wParam);
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
        m_cell = MoveLetterCell(m_cell, key);
        FocusCellButton();
        return TRUE;
    }
    if (const int digit = DigitOf(key)) {
        m_choice = digit - 1;
        m_cell = digit;
        FocusCellButton();
        EndDialog(IDOK);
        return TRUE;
    }
    // The accelerators are off while it runs: Backspace cancels by itself.
    if (key == VK_BACK) {
        OnCancel();
        return TRUE;
    }
    return CNamedPage::PreTranslateMessage(message);
}
