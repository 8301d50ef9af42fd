// The player's main dialog in process with the real engine (null device, its clock 100
// times faster), the real song-data cache on the song stand-in, a window answering as the
// lobby, and fakes of the neighbours. Songs are queued as a page queues them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "kvwin/wnd.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/play_queue.h"
#include "player_fakes.h"
#include "support/song_stand_in.h"

namespace playertest {

// The lobby's main window: it keeps every copy-data message it gets.
class LobbyWindow : public kvwin::Wnd {
public:
    struct Received {
        ULONG_PTR code;
        std::string bytes;
    };
    ~LobbyWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<Received> received;
    // The codes received, and the texts of one code as UTF-16 and its zero.
    std::vector<ULONG_PTR> Codes() const;
    std::vector<std::string> Texts(ULONG_PTR code) const;
};

// The main dialog with a log of the song road: "next", "start <id>" when a song starts
// playing, "end <id>" when its end arrives; UM_QUIT_PLAYER is kept, not acted on.
class TestMainDialog : public CKarvonaPlayerDlg {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<std::string> road;
    std::vector<UINT_PTR> timers;      // WM_TIMER ids seen
    int quitPosts = 0;
    bool holdSongEnds = false;         // song ends are dropped (the balance check's cases)
    int heldSongEnds = 0;
};

// A song of one note of the melody (MIDI note 60, middle C) held for the seconds, packed
// by the engine's kvpack; made once per process.
const std::string& HeldNoteSong(int seconds);
// The microphone of the scoring program's engine: a sung middle C.
inline constexpr int kVoiceSeconds = 30;

// UTF-16LE of a text with its zero unit, as the copy-data texts cross.
std::string Utf16Text(const std::wstring& text);
SongRecord Song(const std::wstring& id, const std::wstring& name);

class SongRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Queues a new entry of the kind (0 sing, 1 record, 2 sing with a score).
    CBaseMisson* Queue(int kind, const std::wstring& id, const std::wstring& name = L"");
    // Runs the window's messages until the condition holds.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000);
    int CountInRoad(const std::string& event) const;
    // Waits until the engine's song is over (state 3).
    bool WaitStopped();
    CMissonManager& PlayQueue() { return *m_queue; }
    TestMainDialog& Dialog() { return *m_dialog; }
    std::wstring RecordFolder() const { return m_app->m_strRecordFolder; }

    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<SongStandIn> m_songs;
    std::unique_ptr<CKarvonaPlayerApp> m_app;
    std::unique_ptr<LobbyWindow> m_lobby;
    CMissonManager* m_queue = nullptr;
    std::unique_ptr<TestMainDialog> m_dialog;
};

}  // namespace playertest
