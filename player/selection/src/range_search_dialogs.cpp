// The character count and stroke searches: six range buttons each.
#include "dialogs/menus.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "selection/search_dialogs.h"
#include "selection/song_openers.h"

namespace selection {

namespace {

// Button ids run without a gap from 801 to 806; the keyword functions and the digit keys calculate
// with them.
constexpr int kFirstRange = 801;
constexpr int kLastRange = 806;
constexpr const wchar_t* kBihuaRanges[] = {L"1-4", L"5-7", L"8-10", L"11-13", L"14-16", L"17-"};

}  // namespace

// Each button covers two counts: 802 gives k = 2 and "3-4", 805 gives "9-10". The last one, 806,
// is open-ended with "11-". Other ids give an empty keyword.
std::wstring ZishuKeyword(int button) {
    if (button < kFirstRange || button > kLastRange) return {};
    const int k = button - 800;
    if (k == 6) return L"11-";
    return std::to_wstring(2 * k - 1) + L"-" + std::to_wstring(2 * k);
}

std::wstring BihuaKeyword(int button) {
    if (button < kFirstRange || button > kLastRange) return {};
    // The table is indexed by id, so 803 gives "8-10"; its order must follow the buttons, and the
    // check above keeps the index inside it.
    return kBihuaRanges[button - kFirstRange];
}

CRangeSearchDlg::CRangeSearchDlg(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(SelectionTemplate(templateId), windowName, parent) {}

BOOL CRangeSearchDlg::OnInitDialog() {
    CNamedPage::OnInitDialog();
    // Mirrors the layout for arrow key movement: ranges 1 to 3 on the left, 4 to 6 on the right,
    // the bottom buttons below. A 0 marks a place without a button and is not registered.
    const int grid[4][3] = {{801, 0, 804}, {802, 0, 805}, {803, 0, 806}, {kBackButton, kMainMenuButton, kCloseButton}};
    for (unsigned row = 0; row < 4; ++row) {
        for (unsigned column = 0; column < 3; ++column) {
            if (grid[row][column] != 0) m_focus.SetCell(row, column, grid[row][column]);
        }
    }
    return TRUE;
}

void CRangeSearchDlg::OnButtonClick(int id) {
    if (id == kCloseButton) {   // hides the search; the pages below it stay
        OnCancel();
        ShowMenuButtons();
    } else if (id >= kFirstRange && id <= kLastRange) {
        Search(id);
    } else {
        PressBottomButton(*this, id);
    }
}

BOOL CRangeSearchDlg::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CNamedPage::PreTranslateMessage(message);
    const WPARAM key = message->wParam;
    if (key >= '1' && key <= '6') {
        // Key 3 becomes button 803. Going through OnButtonClick gives keys and clicks the same
        // path to Search; returning TRUE stops the key from being handled further.
        OnButtonClick(kFirstRange + int(key - '1'));
        return TRUE;
    }
    if (key >= VK_NUMPAD1 && key <= VK_NUMPAD6) {
        OnButtonClick(kFirstRange + int(key - VK_NUMPAD1));
        return TRUE;
    }
    if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
        // The codes for left, up, right and down are consecutive, so the difference is a direction
        // from 0 to 3.
        m_focus.Move(int(key - VK_LEFT));
        if (kvwin::Wnd* control = GetDlgItem(m_focus.GetFocusId())) control->SetFocus();
        return TRUE;
    }
    return CNamedPage::PreTranslateMessage(message);
}

CMSSZishuDlg::CMSSZishuDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CRangeSearchDlg(kZishuTemplate, windowName, parent) {}

void CMSSZishuDlg::Search(int button) {
    OpenSongListPage(this, kKindCharacterCount, ZishuKeyword(button), L"", L"歌曲搜索 - 字数搜索 - 搜索结果");
}

CMSSBihuaDlg::CMSSBihuaDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CRangeSearchDlg(kBihuaTemplate, windowName, parent) {}

// Unlike the character count search, which lists songs, this one opens a list of singers.
void CMSSBihuaDlg::Search(int button) {
    OpenSingerListPage(this, kSingerKindStrokes, BihuaKeyword(button), L"", L"歌手搜索 - 笔划搜索 - 搜索结果");
}

}  // namespace selection
