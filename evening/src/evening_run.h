// One member's evening on this display: a copy of the program folder, a fresh data folder
// for the local service, a private sound server, runtime and configuration folders of
// its own (so no other program of this user meets it), the service, the lobby the member
// starts and what it starts in turn; and the steps, each checked where it shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/testing/child_process.h"
#include "karvo/testing/temp_folder.h"
#include "service_records.h"
#include "steps.h"
#include "uikit/ui_definition.h"
#include "x_desktop.h"

namespace evening {

// The song the member finds by its title's pinyin initials and sings, and its file in the
// songs folder.
inline constexpr const char* kSungSongInitials = "LZLH";
inline constexpr const char* kSungSongFile = "tigers.kvs";

struct EveningOptions {
    std::filesystem::path programFolder;   // the build's program folder, copied for the run
    std::filesystem::path songsFolder;     // the catalogue's songs
    std::filesystem::path outputFolder;    // the screenshots and the programs' output
};

class EveningRun {
public:
    explicit EveningRun(EveningOptions options);
    ~EveningRun();
    EveningRun(const EveningRun&) = delete;
    EveningRun& operator=(const EveningRun&) = delete;

    // The evening in order; a step whose part of the programs is not there yet says so.
    std::vector<Step> Steps();

private:
    // The steps (evening_steps.cpp).
    StepOutcome StartService();
    StepOutcome ShowLoginWindow();
    StepOutcome SignIn();
    StepOutcome StartPlayer();
    StepOutcome FindSongByInitials();
    StepOutcome SingSong();
    StepOutcome ShowScore();
    StepOutcome RenderAndUpload();
    StepOutcome QuitPlayer();
    StepOutcome QuitLobby();
    StepOutcome StopService();

    // Where things are.
    std::filesystem::path Programs() const { return m_root.Path() / "programs"; }
    std::filesystem::path Data() const { return m_root.Path() / "service-data"; }
    // The environment of every program of the run.
    std::vector<std::string> Environment() const;

    // A UI element's rectangle from a UI definition, as the window draws it: relative to
    // the window's top left corner, design coordinates times the program's scale (the
    // lobby draws them as written, the player at its kit's scale).
    // The element is named by its RESID, or by its Name (pictures have no RESID).
    static std::optional<ScreenRect> Element(const UIDefinitionTable& table, const std::wstring& window,
                                             const std::wstring& element, double scale);
    // Clicks the middle of a UI element of the shown window.
    static bool ClickElement(const XWindow& window, const UIDefinitionTable& table, const std::wstring& name,
                             const std::wstring& element, double scale);
    std::optional<ScreenRect> LobbyElement(const std::wstring& window, const std::wstring& element) const {
        return Element(m_lobbyUi, window, element, 1.0);
    }
    bool ClickLobbyElement(const XWindow& window, const std::wstring& name, const std::wstring& element) const {
        return ClickElement(window, m_lobbyUi, name, element, 1.0);
    }
    bool ClickPlayerElement(const XWindow& window, const std::wstring& name, const std::wstring& element) const;

    // The player's page of this window name once it has settled; none after the time-out.
    std::optional<XWindow> WaitForPage(const std::wstring& name, std::chrono::milliseconds timeout) const;
    // "点歌", "歌曲搜索", "歌名首拼" and the song's initials from the player's main menu to
    // the song list page of the search (screenshots named from `shot`).
    void OpenSongList(Checks& checks, const std::string& shot);
    // Chooses what to do with the first song of the list page: its row, then the button of
    // the song choice (by its RESID).
    bool ChooseOnListPage(const std::wstring& button, const std::string& shot);
    // The lyric window over the player's main dialog, while it shows; checks that its band
    // is painted on a screenshot taken while the song plays.
    std::optional<XWindow> LyricWindow() const;
    std::string LyricBandShows(const std::string& shot);
    // Drags the lobby's panel to the right edge of the screen, off the player's pages.
    bool MovePanelAside();

    // Saves the screen as NAME.png in the output folder and reads it back.
    std::optional<QImage> Screenshot(const std::string& name);
    // Processes of the run's program folder running the named program.
    std::vector<pid_t> ProgramProcesses(const std::string& program) const;
    bool ProgramRuns(const std::string& program) const { return !ProgramProcesses(program).empty(); }
    void EndEverything();
    // How long the song found is played.
    std::chrono::milliseconds SongLength() const {
        return std::chrono::milliseconds(static_cast<int64_t>(m_songSeconds * 1000));
    }

    EveningOptions m_options;
    TempFolder m_root;
    karvo::audio::testing::PrivatePulseDaemon m_sound;
    std::unique_ptr<karvo::testing::ChildProcess> m_service;
    std::unique_ptr<karvo::testing::ChildProcess> m_lobby;
    ServiceRecords m_records;
    UIDefinitionTable m_lobbyUi;
    UIDefinitionTable m_playerUi;
    std::string m_password;   // the demo member's, as the service printed it once
    std::filesystem::path m_voice;   // the microphone of the player's engine
    double m_songSeconds = 0;        // how long the song found is played
    std::optional<XWindow> m_mainWindow;
    std::optional<XWindow> m_playerWindow;
    std::string m_setupError;
};

}  // namespace evening
