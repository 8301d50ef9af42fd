// The main dialog's frame: construction, the start of its window, and the routing of
// messages, timers and commands through the areas' tables.
#include "player/karvona_player_dlg.h"

#include <atomic>

#include "karvo/copydata_protocol.h"
#include "karvona/karvona.h"
#include "kvgdi/font.h"
#include "kvwin/dialog.h"
#include "kvwin/metrics.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/lobby_messages.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "uikit/kit_context.h"
#include "uikit/list_base.h"

namespace {

// Builds the player's main window, publishes it to the rest of the process and routes what reaches
// it. The constructor makes the parts that need no window yet; OnInitDialog places and shows the
// frame, then sets the two atomics and the kit's host data, closes the splash and tells the lobby
// that the player is ready. After that WindowProc, OnTimer and OnCommand walk the tables of
// Areas() in order and call the first entry that matches, and CKarvoFoundationDlg gets what no
// table claims. The destructor withdraws the published pointers before it frees the parts.
std::atomic<CKarvonaPlayerDlg*> g_mainDialog{nullptr};
std::atomic<HWND> g_mainDialogWindow{nullptr};

// The dialog's template: the video control, hidden until a background plays.
void RegisterMainDialogTemplate() {
    static const bool registered = [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        dialog.width = kClientWidth;
        dialog.height = kClientHeight;
        dialog.title = kMainDialogTitle;
        // The style is 0, so WS_VISIBLE is missing and the control starts hidden.
        dialog.controls = {{L"Static", kVideoControlId, L"", 0, 0, 0, kClientWidth, kClientHeight}};
        kvwin::RegisterDialogTemplate(kMainDialogTemplate, dialog);
        return true;
    }();
    (void)registered;
}

constexpr float kDialogFontPixels = 30.0f;

}  // namespace

// The acquire load pairs with the release store in OnInitDialog, so a thread that gets the pointer
// also sees what was written before it was published. The window is stored separately and second:
// a caller may find the dialog set and the window still null.
CKarvonaPlayerDlg* GetMainDialog() { return g_mainDialog.load(std::memory_order_acquire); }
HWND GetMainDialogWindow() { return g_mainDialogWindow.load(std::memory_order_acquire); }

// The video player and the lyric window are only objects here; they get their host and their
// window in OnInitDialog. Without an app m_dialogFont stays empty.
CKarvonaPlayerDlg::CKarvonaPlayerDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CKarvoFoundationDlg((RegisterMainDialogTemplate(), kMainDialogTemplate), windowName, parent) {
    m_pVideoPlayer = player::TheSingingView().NewVideoPlayer();
    m_lyricWnd = player::TheSingingView().NewLyricWindow();
    if (CKarvonaPlayerApp* app = GetPlayerApp())
        m_dialogFont = std::make_unique<kvgdi::Font>(app->GetAltFontName().c_str(), kDialogFontPixels,
                                                     kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    CreateSongRoad();
}

CKarvonaPlayerDlg::~CKarvonaPlayerDlg() {
    // The notifications are aimed at this window's handle, so they are unregistered while it still
    // exists.
    for (HDEVNOTIFY notification : m_deviceNotifications) ::UnregisterDeviceNotification(notification);
    m_deviceNotifications.clear();
    // A dialog that was never published must not clear the pointers of one that was. This comes
    // before the parts are freed, so GetMainDialog stops handing out a dialog being taken apart,
    // and before DestroyWindow, while the handle can still be compared.
    if (g_mainDialog.load() == this) {
        g_mainDialog.store(nullptr, std::memory_order_release);
        g_mainDialogWindow.store(nullptr, std::memory_order_release);
        if (kvwin::GetMainWindow() == GetSafeHwnd()) kvwin::SetMainWindow(nullptr);
        uikit::GetKitHost().mainDialog = nullptr;
    }
    DestroySongRoad();
    // A plain pointer owned by the dialog, so it needs its own delete, unlike the members reset
    // below.
    delete m_pMenuButtons;
    m_pMenuButtons = nullptr;
    m_pRecordTimer.reset();
    m_pCurvedLine.reset();
    m_noticeDlg.reset();
    m_bottomNoticeDlg.reset();
    m_pTipDlg.reset();
    m_lyricWnd.reset();
    m_pVideoPlayer.reset();
    // Called here because virtual calls still reach this class; in the base destructor they no
    // longer would. Handlers that run during it meet members already reset.
    DestroyWindow();
}

void CKarvonaPlayerDlg::DoDataExchange(kvwin::DataExchange* exchange) {
    CKarvoFoundationDlg::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kVideoControlId, m_videoControl);
}

BOOL CKarvonaPlayerDlg::OnInitDialog() {
    CKarvoFoundationDlg::OnInitDialog();
    SetWindowText(kMainDialogTitle);
    CKarvonaPlayerApp* app = GetPlayerApp();

    // Sent, not posted, so the background's handler has finished before ShowWindow puts the frame
    // on screen.
    if (app != nullptr && !app->m_settings.uiConfig.m_mainBK.m_path.empty()) SendMessage(UM_MAIN_BACKGROUND);
    // Called once directly, because the timer set next first fires a whole period later.
    OnSceneCheck();
    SetTimer(TIMER_SCENE_CHECK, kSceneCheckPeriodMs);

    // Centred on the screen for an 800 x 600 client area.
    const int frame = ::GetSystemMetrics(SM_CXSIZEFRAME);
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    // On a 1920 x 1080 screen x is (1920 - 800) / 2 = 560 and y is 240. With a frame of 4 and a
    // caption of 23 the window becomes 808 x 631, and the page origin, the client area's corner in
    // screen coordinates, is (564, 267).
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - kClientWidth) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - kClientHeight) / 2;
    MoveWindow(x, y, kClientWidth + 2 * frame, kClientHeight + caption + 2 * frame);
    ShowWindow(SW_SHOW);
    m_ptPageOrigin = {x + frame, y + frame + caption};

    if (m_lyricWnd && m_lyricWnd->Create(this)) SetupLyricWindow();

    EnableWindow(FALSE);
    g_mainDialog.store(this, std::memory_order_release);
    g_mainDialogWindow.store(GetSafeHwnd(), std::memory_order_release);
    kvwin::SetMainWindow(GetSafeHwnd());
    uikit::KitHost& host = uikit::GetKitHost();
    host.mainDialog = this;
    host.contentOrigin = m_ptPageOrigin;
    // Handed over as a function, so the kit gets the play state of the moment it asks and not the
    // one at start.
    host.playState = &KarvoGetPlayState;
    if (app != nullptr) app->CloseSplash();

    ModifyStyle(0, WS_MINIMIZEBOX);
    SetWindowText(kMainDialogTitle);

    if (m_videoControl.GetSafeHwnd() != nullptr) {
        m_videoControl.ShowWindow(SW_HIDE);
        m_videoControl.ModifyStyle(0, WS_CLIPCHILDREN);
        // Window rectangles are in screen coordinates, so this has to follow MoveWindow; read
        // earlier, it would hold the place before the centring.
        m_videoControl.GetWindowRect(&m_videoArea);
        if (m_pVideoPlayer) m_pVideoPlayer->SetHost(m_videoControl.GetSafeHwnd());
    }

    PostMessage(UM_CLOSE_PAGE);
    ResumeUploads();
    RedrawWindow();

    // The code is the whole message: no data goes with it, hence length 0 and a null pointer.
    COPYDATASTRUCT ready{karvo::copydata::COPYDATA_PLAYER_READY, 0, nullptr};
    SendCopyDataToLobby(reinterpret_cast<WPARAM>(app), &ready);

    if (CListBase* buttons = player::TheSidePanels().NewMenuButtons()) {
        // Kept even if Create fails below, so users of the pointer must test its window handle as
        // well.
        m_pMenuButtons = buttons;
        if (m_pMenuButtons->Create(player::kMenuButtonsTemplate, this)) {
            RECT window{};
            GetWindowRect(&window);
            RECT client{};
            GetClientRect(&client);
            RECT panel{};
            m_pMenuButtons->GetWindowRect(&panel);
            const int panelWidth = panel.right - panel.left;
            const int left = window.left + ((window.right - window.left) - panelWidth) / 2;
            // For the 808 x 631 window at (560, 240), the bottom is 871 and top becomes 871 - 600
            // - 5 = 266, by the upper edge of the client area. A panel 200 wide gets left = 560 +
            // 608 / 2 = 864.
            const int top = window.bottom - (client.bottom - client.top) - 5;
            m_pMenuButtons->SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    DEV_BROADCAST_DEVICEINTERFACE filter{};
    // Registration needs the size filled in. The class below limits the notices to audio
    // interfaces, and the returned handle is kept for the destructor to unregister.
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = KSCATEGORY_AUDIO;
    if (HDEVNOTIFY notification = ::RegisterDeviceNotification(GetSafeHwnd(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE))
        m_deviceNotifications.push_back(notification);

    SetTimer(TIMER_LOBBY_WATCH, kLobbyWatchPeriodMs);
    return TRUE;
}

// Enter never ends the dialog; the quit goes through UM_QUIT_PLAYER.
void CKarvonaPlayerDlg::OnOK() {}

// Nothing is ended here: the request is posted, so the handler that called this returns before the
// quit begins.
void CKarvonaPlayerDlg::OnCancel() { PostMessage(UM_QUIT_PLAYER, 1); }

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::FrameArea() {
    static const MessageEntry messages[] = {
        {UM_RESERVED_5142, &CKarvonaPlayerDlg::OnReserved},
        {UM_RESERVED_5145, &CKarvonaPlayerDlg::OnReserved},
    };
    return {messages, {}, {}};
}

// Built on the first call and then kept. The order is the priority when two areas claim the same
// number, and an area left out of this list gets no messages, timers or commands.
const std::vector<CKarvonaPlayerDlg::Area>& CKarvonaPlayerDlg::Areas() {
    static const std::vector<Area> areas = {
        FrameArea(), LayoutArea(), CommandsArea(), NoticesArea(), QuitArea(),
        MediaArea(), UploadsArea(), SongRoadArea(), LobbyArea(),
    };
    return areas;
}

LRESULT CKarvonaPlayerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const Area& area : Areas()) {
        for (const MessageEntry& entry : area.messages) {
            // A zero lastMessage asks for an exact match; otherwise both ends count. An entry from
            // WM_MBUTTONDOWN to WM_MBUTTONDBLCLK thus also takes WM_MBUTTONUP, which lies between
            // them.
            const bool match = entry.lastMessage ? (message >= entry.message && message <= entry.lastMessage)
                                                 : message == entry.message;
            if (match) return (this->*entry.handler)(wParam, lParam);
        }
    }
    return CKarvoFoundationDlg::WindowProc(message, wParam, lParam);
}

// The handler is not told the id, and a timer found in a table does not go on to the base class.
void CKarvonaPlayerDlg::OnTimer(UINT_PTR id) {
    for (const Area& area : Areas()) {
        for (const TimerEntry& entry : area.timers) {
            if (entry.id != id) continue;
            (this->*entry.handler)();
            return;
        }
    }
    CKarvoFoundationDlg::OnTimer(id);
}

BOOL CKarvonaPlayerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only the id is compared, so a menu item and an accelerator with the same id, which differ in
    // the high word, reach the same handler.
    const UINT command = LOWORD(wParam);
    for (const Area& area : Areas()) {
        for (const CommandEntry& entry : area.commands) {
            if (command < entry.first || command > entry.last) continue;
            (this->*entry.handler)(command);
            return TRUE;
        }
    }
    return CKarvoFoundationDlg::OnCommand(wParam, lParam);
}
