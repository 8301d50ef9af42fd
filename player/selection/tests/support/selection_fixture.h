// The song selection pages in their surroundings: the shipped skin, the real main dialog
// and page stacks, the real play queue, and the song service of the network library
// talking over loopback to a stand-in server. Replies come back the way the player's
// result callback hands them on: copied on the network thread, posted to the window
// thread and stored there into the page open then.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/play_queue.h"
#include "player/song_record.h"
#include "support/stand_in_server.h"

class CListBase;
class CSongInterface;
class CMainInterface;

namespace selection_test {

// One song service reply: the page header and the rows (named "曲N" with singer "歌手N",
// numbered from the first row of the page).
std::string SongPageXml(int firstRow, int rows, const std::wstring& longName = L"");
testing_support::ScriptedAnswer SongPage(int page, int pageCount, int rows);
testing_support::ScriptedAnswer SingerPage(int page, int pageCount, int rows);
// The value of an element of a request body ("<TYPE>31</TYPE>" gives "31").
std::string Field(const std::string& body, const std::string& name);
// Rows of a page as the cache keeps them.
std::vector<SongRecord> MakeRows(int page, int pageCount, int rows);

// The skin, definitions, accelerators and installed parts, once per process.
void PrepareSelection();

// Ticks of a page's slide given by hand (its own timer stopped first), with the heap
// allocations of each tick; empty in a build that counts none (a sanitizer's).
std::vector<long> TickAllocations(CListBase& page, UINT_PTR timer, int ticks);

// The surroundings of one test or benchmark run: a private current folder whose config.ini
// points every service at the stand-in, the song and main services, the main dialog, the
// play queue and the window that hands replies on.
class SelectionWorld {
public:
    bool Start();
    void Stop();
    CKarvonaPlayerDlg* Main() const { return m_main.get(); }
    CMissonManager* Queue() const { return m_queue.get(); }
    testing_support::StandInServer* Server() const { return m_server.get(); }

private:
    std::unique_ptr<CKarvonaPlayerDlg> m_main;
    std::unique_ptr<CMissonManager> m_queue;
    std::unique_ptr<testing_support::StandInServer> m_server;
    std::unique_ptr<TempFolder> m_folder;
    std::filesystem::path m_previousFolder;
    CSongInterface* m_song = nullptr;
    CMainInterface* m_mainService = nullptr;
};

class SelectionTest : public testing::Test {
public:
    static void SetUpTestSuite() { PrepareSelection(); }
    void SetUp() override;
    void TearDown() override { m_world.Stop(); }

    CKarvonaPlayerApp& App();
    CKarvonaPlayerDlg& Main() { return *m_world.Main(); }
    CMissonManager& Queue() { return *m_world.Queue(); }
    testing_support::StandInServer& Server() { return *m_world.Server(); }
    // The requests of a command, once at least count arrived (or the time-out passed).
    std::vector<testing_support::RecordedRequest> WaitFor(uint16_t command, size_t count, int timeoutMs = 5000);
    // Runs the event loop until the condition holds; false after the time-out.
    static bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
    static void Settle(int ms = 40);
    // What a window shows, as 32-bit ARGB.
    static QImage Shown(HWND window);
    // A key pressed and released in the window that has the focus.
    static void PressKey(int qtKey, bool autoRepeat = false);
    static void ReleaseKey(int qtKey, bool autoRepeat = false);
    // Presses a button of the modal song choice once it is up: call it before the key or
    // click that opens the choice. The song named in the choice is kept.
    void ChooseLater(int button);
    const std::wstring& ChoiceTitle() const;
    static int& PlayState();

    // Runs the action in the modal choice just before its button is pressed.
    void DuringChoice(std::function<void()> action);

private:
    SelectionWorld m_world;
};

}  // namespace selection_test
