// The player's main window: an 800 x 600 client area for the background, the lyric window
// and the notices, under which every page and menu is placed. Other threads and the lobby
// talk to the player through it.
//
// How the dialog is extended. Each area of the player that answers the main dialog's
// messages, timers or accelerator commands has a source file of its own in
// player/shell/src/main_dialog/ with one function, CKarvonaPlayerDlg::<Area>Area(), that
// returns the area's three tables (messages, timers, commands); the dialog routes through
// the tables of every area listed in Areas() (main_dialog.cpp) before its base. An area adds a
// row to its own tables, its handlers to its own file and its members to its own block
// below, so areas never edit the same lines:
//   FrameArea      main_dialog.cpp            start, routing, the silent messages
//   LayoutArea     main_dialog_layout.cpp     move and size, the lyric rows, the pages' places
//   CommandsArea   main_dialog_commands.cpp   accelerator commands, mouse and focus (menus)
//   NoticesArea    main_dialog_notices.cpp    the notice windows and the network error tips
//   QuitArea       main_dialog_quit.cpp       the quit, the popup page's close, the timers
//                                             that watch the lobby and the scene version
//   MediaArea      main_dialog_media.cpp      background video events, device changes, the
//                                             main background picture
//   UploadsArea    main_dialog_uploads.cpp    the upload queue and the recording clock
//   SongRoadArea   main_dialog_song_road.cpp  next song, song data, start, pause, stop, end;
//                  main_dialog_balance_check.cpp  the balance check a minute into a song
//   LobbyArea      main_dialog_lobby.cpp      WM_COPYDATA and the account login page,
//                                             handed to the lobby link and login windows
// Parts that are not the shell's (singing view, song selection, recording) and the
// shell's parts that land later are reached through player/neighbours/.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "karvo/copydata_protocol.h"
#include "kvwin/devices.h"
#include "kvwin/message_map.h"
#include "kvwin/static_control.h"
#include "uikit/foundation_dialog.h"

namespace kvgdi {
class Font;
}
class CListBase;
class CBaseMisson;
class CCacheMicData;
namespace player {
class LyricWindow;
class VideoPlayer;
class PitchCurve;
class NoticeWindow;
class RecordClock;
class ModalWindow;
}  // namespace player

inline constexpr UINT kMainDialogTemplate = 102;
inline constexpr UINT kVideoControlId = 1000;
inline constexpr const wchar_t* kMainDialogWindowName = L"CKarvonaPlayerDlg";
inline constexpr const wchar_t* kMainDialogTitle = L"Karvona Player";
// The client area the player is laid out for.
inline constexpr int kClientWidth = 800;
inline constexpr int kClientHeight = 600;

// The lyric window's place from the lyric area: the window spans the client width at the
// client bottom, its upper (bottom - top) pixels free, then two rows of equal height.
struct LyricLayout {
    RECT window{};      // client coordinates of the main dialog
    RECT upperRow{};    // the lyric window's client coordinates
    RECT lowerRow{};
    float fontPixels = 0;
};
// a, b: the lyric area's top and bottom; clientWidth, clientHeight: the main dialog's.
LyricLayout ComputeLyricLayout(int areaTop, int areaBottom, int clientWidth, int clientHeight);

class CKarvonaPlayerDlg : public CKarvoFoundationDlg {
public:
    using MessageEntry = kvwin::MessageEntry<CKarvonaPlayerDlg>;
    struct TimerEntry {
        UINT_PTR id;
        void (CKarvonaPlayerDlg::*handler)();
    };
    struct CommandEntry {
        UINT first;   // a range of command ids, first to last
        UINT last;
        void (CKarvonaPlayerDlg::*handler)(UINT command);
    };
    struct Area {
        std::span<const MessageEntry> messages;
        std::span<const TimerEntry> timers;
        std::span<const CommandEntry> commands;
    };

    explicit CKarvonaPlayerDlg(const std::wstring& windowName = kMainDialogWindowName, kvwin::Wnd* parent = nullptr);
    ~CKarvonaPlayerDlg() override;

    void SetCameraIndex(int index) { m_nCameraIndex = index; }

    void ShowNotice(const std::wstring& text);
    void ShowBottomNotice(const std::wstring& text);
    void ShowMenuForButton();
    void ShowRecordTimer();
    // The song road's entry point for the entries' Prepare: 1.
    int RequestSongData(const std::wstring& songId);
    // The key of a starting song: the member's own (key choice not 0, from the voice key's
    // level and sex) or the song's, told in the bottom notice and kept in the "KEY" setting.
    void ApplyUserKey(int keyChoice, int level, int sex);
    // The lobby's answer to COPYDATA_STATE_FLAGS: each flag 1 when its value is not 0.
    void SetAccountFlags(const karvo::copydata::StateFlagsRecord& flags);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- frame and layout ---
    kvwin::Static m_videoControl;                         // control 1000, the background video's host
    std::unique_ptr<player::VideoPlayer> m_pVideoPlayer;
    std::unique_ptr<player::LyricWindow> m_lyricWnd;
    POINT m_ptPageOrigin{0, 0};                           // screen position of the client area's top left
    RECT m_videoArea{};                                   // the video control's screen rectangle at start
    RECT m_lyricArea{};                                   // "RectWndLyrics", client coordinates
    LyricLayout m_lyricLayout;
    std::unique_ptr<kvgdi::Font> m_dialogFont;
    std::vector<HDEVNOTIFY> m_deviceNotifications;
    std::unique_ptr<player::PitchCurve> m_pCurvedLine;    // the scored song's pitch curve

    // --- notices ---
    std::unique_ptr<player::NoticeWindow> m_noticeDlg;        // "CNextInfoDlg"
    std::unique_ptr<player::NoticeWindow> m_bottomNoticeDlg;  // "CNextKeyInfoDlg"
    std::unique_ptr<player::NoticeWindow> m_pTipDlg;          // "CInfoDlg", the message dialogs' tip

    // --- menus and pages ---
    CListBase* m_pMenuButtons = nullptr;                  // the menu button panel (owned)
    CListBase* m_pListPage = nullptr;                     // the page that takes list data
    CListBase* m_pAlbumDlg = nullptr;                     // the open album page
    HWND m_pRSSelDlg = nullptr;                           // the open song action choice
    std::unique_ptr<kvwin::Wnd> m_pPopupPage;             // the account login page while open
    int m_bHelpNotice = 1;                                // the category page's help notice

    // --- song road (play queue, song data, start, charging) ---
    struct SongBuffer {
        const void* data = nullptr;   // owned by the cached task
        int length = 0;
    } m_songBuffer;
    CCacheMicData* m_songCache = nullptr;                 // made and deleted by the song road
    int m_nFetchAttempts = 0;
    std::array<int, 4> m_accountFlags{};                  // VOD, UPLOAD, VODCOINS, UPLOADCOINS
    int m_bAskCharge = 1;
    player::ModalWindow* m_pRechargeDlg = nullptr;        // while the recharge dialog runs
    CBaseMisson* m_pLastMisson = nullptr;
    int m_bNextSongNotice = 0;

    // --- lobby ---
    int m_nCameraIndex = 0;
    int m_nChargeRequest = 0;                             // 1 or 2 while a recording's charge waits

    // --- recording ---
    std::unique_ptr<player::RecordClock> m_pRecordTimer;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnMove(int x, int y) override;
    void OnSize(UINT type, int width, int height) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnSetFocus(HWND lostFocus) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void DoDataExchange(kvwin::DataExchange* exchange) override;

private:
    static Area FrameArea();
    static Area LayoutArea();
    static Area CommandsArea();
    static Area NoticesArea();
    static Area QuitArea();
    static Area MediaArea();
    static Area UploadsArea();
    static Area SongRoadArea();
    static Area LobbyArea();
    // Every area's tables, in routing order.
    static const std::vector<Area>& Areas();

    // Frame.
    LRESULT OnReserved(WPARAM, LPARAM) { return 0; }
    LRESULT OnFocusPageClick(WPARAM, LPARAM);
    void CreateSongRoad();
    void DestroySongRoad();

    // Layout.
    void SetupLyricWindow();
    void PlaceLyricWindow();
    void PlaceStackTops();
    void PlaceNoticesAndClock();

    // Commands.
    void OnTuningCommand(UINT command);
    void OnPressFocusedCommand(UINT command);
    void OnHideMenusCommand(UINT command);
    void OnStopSongCommand(UINT command);
    void OnAdvancedCommand(UINT command);
    void OnToggleMenusCommand(UINT command);
    void OnEscapeCommand(UINT command);
    void OnBackCommand(UINT command);
    void OnIgnoredCommand(UINT) {}
    LRESULT OnShowMenuButtons(WPARAM wParam, LPARAM lParam);

    // Notices.
    LRESULT OnNetError(WPARAM wParam, LPARAM lParam);
    void ShowNoticeIn(std::unique_ptr<player::NoticeWindow>& notice, const wchar_t* windowName, const std::wstring& text,
                      bool bottom);

    // Quit.
    bool m_quitAsked = false;    // the quit question is open
    bool m_quitting = false;     // the quit has run; the dialog ends
    LRESULT OnQuit(WPARAM wParam, LPARAM lParam);
    void StopEngine();
    void DestroyPopups();
    LRESULT OnClosePage(WPARAM wParam, LPARAM lParam);
    void OnLobbyWatch();
    void OnSceneCheck();

    // Media.
    LRESULT OnGraphEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnMainBackground(WPARAM wParam, LPARAM lParam);

    // Uploads.
    void ResumeUploads();
    LRESULT OnUploadQueue(WPARAM wParam, LPARAM lParam);

    // Song road.
    LRESULT OnSongDataFetched(WPARAM wParam, LPARAM lParam);
    LRESULT OnNextSong(WPARAM wParam, LPARAM lParam);
    LRESULT OnPauseResume(WPARAM wParam, LPARAM lParam);
    LRESULT OnStopSong(WPARAM wParam, LPARAM lParam);
    LRESULT OnSongEnded(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartSong(WPARAM wParam, LPARAM lParam);
    void OnSongFilePoll();
    void OnBalanceCheck();
    void ChargeSong();
    // Runs the recharge dialog: the song is charged and resumed, or stopped.
    void RunRecharge();
    // Whether the play queue's current entry records (its kind 1).
    bool CurrentEntryIsRecording() const;

    // Lobby.
    LRESULT OnCopyDataMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowLogin(WPARAM wParam, LPARAM lParam);
    LRESULT OnResetLogin(WPARAM wParam, LPARAM lParam);
};

// The main dialog once its window initialised (any thread may read it); null before and
// after.
CKarvonaPlayerDlg* GetMainDialog();
HWND GetMainDialogWindow();
