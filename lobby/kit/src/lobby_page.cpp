/*
 * Places, shows and rebuilds a lobby page from the UI definition stored under its window name. The
 * constructor and RebuildUI both lay font attributes over the string records in m_records, and
 * OnInitDialog then positions the window from the background record and loads the pictures. The
 * key, cancel and command handlers call classes above CListBase directly, which keeps the
 * behaviour CListBase would add out of the lobby.
 */
#include "lobbykit/lobby_page.h"

#include "kvwin/keys.h"
#include "kvwin/metrics.h"
#include "kvwin/window_api.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"
#include "uikit/kit_context.h"
#include "uikit/ui_definition.h"

namespace {

constexpr DWORD kShowAnimationMs = 500;

}  // namespace

CLobbyPage::CLobbyPage(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent)
    : CListBase(templateId, windowName, parent) {
    ReadLobbyStrings();
}

// Elements are matched to existing records by RESID and never add new ones. Without a table, or
// without a definition for this window, the records stay as they are.
void CLobbyPage::ReadLobbyStrings() {
    const UIDefinitionTable* table = uikit::GetUIDefinitionTable();
    const UIDefinitionTable::Definition* elements = table != nullptr ? table->Find(m_windowName) : nullptr;
    if (elements == nullptr) return;
    for (const UIElement& element : *elements) {
        if (element.tag != L"STRING") continue;
        UIStringDef* string = m_records.FindStringByKey(element.Text(L"RESID"));
        if (string == nullptr) continue;
        string->bold = element.Number(L"ISBOLD");
        string->fontFamily = lobbykit::LobbyFontFamily(element.Text(L"FONT_FAMILY"));
    }
}

BOOL CLobbyPage::OnInitDialog() {
    CListBase::OnInitDialog();
    // The lobby has no content band and no resize anchors: the window stays where its
    // record puts it.
    RemoveAllAnchors();
    const UIBackgroundDef& record = m_records.background;
    SetWindowPos(nullptr, record.left, record.top, record.width, record.height, SWP_NOZORDER | SWP_NOACTIVATE);
    LoadImages();
    return TRUE;
}

// The layered style is added before the redraw is posted, so the repaint handler already finds a
// layered window.
void CLobbyPage::BecomeLayeredPopup() {
    m_autoHide = 0;
    m_idleTimeoutMs = 5000;
    KillTimer(TIMER_IDLE_HIDE);
    m_layered = 1;
    ModifyStyleEx(0, WS_EX_LAYERED);
    PostMessage(lobbykit::UM_REDRAW_ALL);
}

void CLobbyPage::CentreOnScreen() {
    RECT window{};
    GetWindowRect(&window);
    // A 400 x 300 window on a 1920 x 1080 screen lands at (760, 390). A window larger than the
    // screen gets a negative origin.
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left)) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLobbyPage::ShowPage() {
    if (GetSafeHwnd() != nullptr) {
        ShowWindow(SW_SHOW);
        ::AnimateWindow(GetSafeHwnd(), kShowAnimationMs, AW_VER_POSITIVE);
    }
    OnShowPage();
    ResetIdleTimer();
}

BOOL CLobbyPage::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) {
        // Return presses the focused control by its id and is consumed even when nothing has the
        // focus.
        if (message->wParam == VK_RETURN) {
            const HWND focus = ::GetFocus();
            if (focus != nullptr) OnButtonClick(::GetDlgCtrlID(focus));
            return TRUE;
        }
        // Consumed here, so Escape does not reach the dialog's cancel handling.
        if (message->wParam == VK_ESCAPE) return TRUE;
    }
    // Neither the page's input timer nor the player's keys: other keys go to the dialog.
    return kvwin::Dialog::PreTranslateMessage(message);
}

void CLobbyPage::OnCancel() { kvwin::Dialog::OnCancel(); }

BOOL CLobbyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The player's page commands (back, press the focused control) are not the lobby's.
    return CKarvoFoundationDlg::OnCommand(wParam, lParam);
}

void CLobbyPage::RebuildUI() {
    if (LoadUIDefinition() == 0) {
        CCommMessagebox box(L"PromptMessageBox", uikit::GetKitHost().mainDialog);
        box.SetText(L"初始化窗口" + m_windowName + L"的UI失败!");
        box.DoModal();
        return;
    }
    // The order matters: this overlays the records that were just reloaded, and the background and
    // controls are then built from them. A failed load has already returned, so none of these
    // steps run.
    ReadLobbyStrings();
    LoadBackground(m_records.background.stretch);
    CreateControls();
    LoadImages();
    PostMessage(lobbykit::UM_REDRAW_ALL);
}

LRESULT CLobbyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == lobbykit::UM_REBUILD_UI) {
        RebuildUI();
        return 0;
    }
    return CListBase::WindowProc(message, wParam, lParam);
}
