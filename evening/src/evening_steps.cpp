// The steps of the evening, in the order a member takes them. A step whose part of the
// programs has not landed says what it waits for; filling it in is writing its function.
#include <signal.h>

#include <cstdlib>
#include <functional>
#include <regex>

#include "evening_run.h"
#include "karvo/copydata_protocol.h"
#include "kvwin/window_api.h"
#include "lobby/dev_select_dlg.h"
#include "lobby/login_dlg.h"
#include "lobby/login_windows.h"
#include "screen_check.h"
#include "uikit/kit_context.h"
#include "writer/ffprobe.h"

namespace evening {

namespace fs = std::filesystem;
namespace protocol = karvo::copydata;
using namespace std::chrono_literals;

namespace {

// The suite's accent colour, along the top of its windows and, in shades, on their main
// buttons.
const QColor kAccent(0x2E, 0xC4, 0xD6);
// The windows' sizes as their programs make them.
constexpr int kMainWidth = 350;
constexpr int kMainHeight = 597;
constexpr int kPlayerWidth = 800;
constexpr int kPlayerHeight = 600;
// The device choice the lobby asks for after the sign-in when the machine has more than
// one card of a kind.
constexpr int kDeviceChoiceWidth = 500;
constexpr int kDeviceChoiceHeight = 330;
const std::string kDeviceChoiceTitle = karvo::WideToUtf8(lobby::kDevSelectWindowText);
// The exit choice, a window without a title of its own.
constexpr int kExitChoiceWidth = 330;
constexpr int kExitChoiceHeight = 185;
const std::string kLobbyProgram = "KarvoMobile";
// The screen scripts/evening.sh gives the run.
constexpr int kScreenWidth = 1280;

const std::string kLobbyTitle = karvo::WideToUtf8(protocol::kLobbyWindowTitle);
const std::string kPlayerTitle = karvo::WideToUtf8(protocol::kPlayerWindowTitle);
const std::string kPlayerQuitTitle = karvo::WideToUtf8(protocol::kPlayerQuitBoxTitle);

bool ProtocolWindow(const wchar_t* title) { return ::FindWindow(protocol::kDialogClass, title) != nullptr; }

QRect AsQRect(const ScreenRect& rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }

bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Waits for a window to show and settle where the window manager puts it (found twice in
// a row at one place: a window is mapped before it is placed); none after the time-out.
std::optional<XWindow> WaitForSettled(const std::function<std::optional<XWindow>()>& find, std::chrono::milliseconds timeout) {
    std::optional<XWindow> last;
    std::optional<XWindow> settled;
    WaitFor(
        [&] {
            const std::optional<XWindow> seen = find();
            if (seen && last && seen->id == last->id && SameRect(seen->rect, last->rect)) settled = seen;
            last = seen;
            return settled.has_value();
        },
        timeout);
    return settled;
}

// The same for the window of this title and size.
std::optional<XWindow> WaitForShown(const std::string& title, int width, int height, std::chrono::milliseconds timeout) {
    return WaitForSettled([&] { return ShownWindow(title, width, height); }, timeout);
}

}  // namespace

std::optional<XWindow> EveningRun::WaitForPage(const std::wstring& name, std::chrono::milliseconds timeout) const {
    const std::string title = karvo::WideToUtf8(name);
    return WaitForSettled(
        [&] {
            const std::vector<XWindow> shown = ShownWindows(title);
            return shown.size() == 1 ? std::optional<XWindow>(shown.front()) : std::nullopt;
        },
        timeout);
}

bool EveningRun::MovePanelAside() {
    // The lobby's panel stands over the player's pages: the member drags it aside by its
    // title, to the right edge of the screen (once; later calls find it there).
    const ScreenRect panel = m_mainWindow->rect;
    if (panel.x == kScreenWidth - panel.width) return true;
    const int aside = kScreenWidth - panel.width - panel.x;
    if (!Drag(panel.x + 100, panel.y + 20, panel.x + 100 + aside, panel.y + 20)) return false;
    return WaitFor(
        [&] {
            const std::optional<XWindow> moved = ShownWindow(kLobbyTitle, kMainWidth, kMainHeight);
            return moved && moved->rect.x == kScreenWidth - panel.width && (m_mainWindow = moved, true);
        },
        10s);
}

StepOutcome EveningRun::StartService() {
    karvo::testing::ChildOptions options;
    options.arguments = {"--data",  Data().string(), "--program-folder", Programs().string(), "--songs",
                         m_options.songsFolder.string(), "--quiet"};
    options.environment = Environment();
    options.outputFile = m_options.outputFolder / "service.out";
    m_service = std::make_unique<karvo::testing::ChildProcess>(Programs() / "karvo-local-service", options);
    Checks checks;
    if (!checks.Expect(m_service->Started(), "the service did not start")) return checks.Outcome();
    const bool ready = WaitFor(
        [&] { return FileText(options.outputFile).find("karvo-local-service ready") != std::string::npos || !m_service->Running(); },
        60s);
    const std::string output = FileText(options.outputFile);
    if (!checks.Expect(ready && m_service->Running(), "the service did not say it is ready: " + output)) return checks.Outcome();

    // The first start's password, printed once; the database keeps only its hash.
    std::smatch match;
    if (std::regex_search(output, match, std::regex("the member \"demo\" has the password (\\S+)"))) m_password = match[1];
    checks.Expect(!m_password.empty(), "the first start printed no password for demo: " + output);
    const std::optional<std::string> hash = m_records.Text("SELECT password_hash FROM members WHERE name = 'demo'");
    checks.Expect(hash.has_value(), "the database has no member demo");
    checks.Expect(!hash || m_password.empty() || hash->find(m_password) == std::string::npos,
                  "the password is stored in the clear");
    checks.Expect(FileText(Programs() / "config.ini").find("KMSSrv_port") != std::string::npos,
                  "the programs' config.ini does not point at the service");
    // The catalogue: the build's three demo songs.
    checks.Expect(WaitFor([&] { return m_records.Number("SELECT count(*) FROM songs WHERE present = 1").value_or(0) >= 3; }, 30s),
                  "the catalogue does not hold the three demo songs");
    return checks.Outcome();
}

StepOutcome EveningRun::ShowLoginWindow() {
    karvo::testing::ChildOptions options;
    options.environment = Environment();
    options.outputFile = m_options.outputFolder / "lobby.out";
    m_lobby = std::make_unique<karvo::testing::ChildProcess>(Programs() / kLobbyProgram, options);
    Checks checks;
    if (!checks.Expect(m_lobby->Started(), "the lobby did not start")) return checks.Outcome();
    checks.Expect(WaitFor([] { return ProtocolWindow(protocol::kLobbyWindowTitle); }, 60s),
                  "no window \"" + kLobbyTitle + "\" over the window protocol");
    const std::optional<XWindow> login = WaitForShown(kLobbyTitle, lobby::kLoginWidth, lobby::kLoginHeight, 30s);
    if (!checks.Expect(login.has_value(), "the login window does not show")) return checks.Outcome();

    // Painted: the window is not blank and its login button wears the accent.
    const std::optional<ScreenRect> button = LobbyElement(L"CLoginDlg", L"101");
    std::string blank;
    std::string unpainted;
    WaitFor(
        [&] {
            const std::optional<QImage> screen = Screenshot("evening-1-login");
            if (!screen) return false;
            blank = NotBlank(*screen, AsQRect(login->rect));
            unpainted = button ? WearsHue(*screen, QRect(login->rect.x + button->x, login->rect.y + button->y, button->width,
                                                         button->height),
                                          kAccent, 0.6)
                               : "the login button is not in the UI definition";
            return blank.empty() && unpainted.empty();
        },
        20s);
    checks.ExpectNoReason(blank, "the login window");
    checks.ExpectNoReason(unpainted, "the login button");
    return checks.Outcome();
}

StepOutcome EveningRun::SignIn() {
    Checks checks;
    // It shows again once the service said it is not paused.
    const std::optional<XWindow> login = WaitForShown(kLobbyTitle, lobby::kLoginWidth, lobby::kLoginHeight, 20s);
    if (!checks.Expect(login.has_value(), "the login window is gone")) return checks.Outcome();

    // The two edits lie on the overlay: the account on its first row, the password on its last.
    const int editX = login->rect.x + lobby::kOverlayLeft + lobby::kOverlayWidth / 2;
    const int accountY = login->rect.y + lobby::kOverlayTop + 10;
    const int passwordY = login->rect.y + lobby::kOverlayTop + lobby::kOverlayHeight - 10;
    checks.Expect(Click(editX, accountY) && Type("demo"), "the account could not be typed");
    checks.Expect(Click(editX, passwordY) && Type(m_password), "the password could not be typed");
    Screenshot("evening-2-typed");
    checks.Expect(ClickLobbyElement(*login, L"CLoginDlg", L"101"), "the login button could not be clicked");
    if (!checks.Passed()) return checks.Outcome();

    // The service opened a session for demo, and the lobby shows its main window.
    const auto sessions = [&] {
        return m_records.Number("SELECT count(*) FROM sessions JOIN members ON members.id = sessions.member_id "
                                "WHERE members.name = 'demo' AND sessions.ended_at IS NULL")
            .value_or(0);
    };
    checks.Expect(WaitFor([&] { return sessions() > 0; }, 30s), "the service opened no session for demo");
    checks.Expect(!m_records.LogLines(": 6309 answered 0").empty() && !m_records.LogLines(" demo signed in").empty(),
                  "the service's log has no login of demo answered 0");
    // The sound server of the run offers more than one card, so the lobby may first ask
    // which to use: the member takes the ones it offers.
    std::optional<XWindow> choice;
    WaitFor(
        [&] {
            choice = ShownWindow(kDeviceChoiceTitle, kDeviceChoiceWidth, kDeviceChoiceHeight);
            return choice || ShownWindow(kLobbyTitle, kMainWidth, kMainHeight);
        },
        30s);
    if (choice) {
        choice = WaitForShown(kDeviceChoiceTitle, kDeviceChoiceWidth, kDeviceChoiceHeight, 10s);
        Screenshot("evening-3-devices");
        checks.Expect(choice && ClickLobbyElement(*choice, L"CDevSelectAvailable", L"104"),
                      "the device choice could not be confirmed");
    }
    m_mainWindow = WaitForShown(kLobbyTitle, kMainWidth, kMainHeight, 30s);
    if (!checks.Expect(m_mainWindow.has_value(), "the lobby's main window does not show")) {
        Screenshot("evening-3-no-panel");   // what the member saw instead
        return checks.Outcome();
    }
    checks.Expect(!ShownWindow(kLobbyTitle, lobby::kLoginWidth, lobby::kLoginHeight), "the login window still shows");

    std::string blank;
    WaitFor(
        [&] {
            const std::optional<QImage> screen = Screenshot("evening-3-panel");
            blank = screen ? NotBlank(*screen, AsQRect(m_mainWindow->rect)) : "no screenshot";
            return blank.empty();
        },
        20s);
    checks.ExpectNoReason(blank, "the main window");
    return checks.Outcome();
}

StepOutcome EveningRun::StartPlayer() {
    Checks checks;
    if (!checks.Expect(ClickLobbyElement(*m_mainWindow, L"CKarvoMobileDlg", L"105"), "\"开始唱歌\" could not be clicked")) {
        return checks.Outcome();
    }
    checks.Expect(WaitFor([] { return ProtocolWindow(protocol::kPlayerWindowTitle); }, 60s),
                  "no window \"" + kPlayerTitle + "\" over the window protocol");
    checks.Expect(ProgramRuns("KarvonaPlayer"), "the player of the program folder does not run");
    // The player reaches the service through the config.ini the service wrote: it asks for
    // the scene pictures' version.
    checks.Expect(WaitFor([&] { return !m_records.LogLines("scene service: 5605 answered 0").empty(); }, 30s),
                  "the player did not ask the service for the scene version");
    m_playerWindow = WaitForShown(kPlayerTitle, kPlayerWidth, kPlayerHeight, 30s);
    if (!checks.Expect(m_playerWindow.has_value(), "the player's main dialog does not show")) return checks.Outcome();

    // Its background is painted: the accent line along its top and a picture below.
    std::string blank;
    std::string line;
    WaitFor(
        [&] {
            const std::optional<QImage> screen = Screenshot("evening-4-player");
            if (!screen) return false;
            const QRect rect = AsQRect(m_playerWindow->rect);
            blank = NotBlank(*screen, rect);
            line = Shows(*screen, QRect(rect.x(), rect.y() + 1, rect.width(), 1), kAccent, 0.8);
            return blank.empty() && line.empty();
        },
        20s);
    checks.ExpectNoReason(blank, "the player's main dialog");
    checks.ExpectNoReason(line, "the player's top line");
    return checks.Outcome();
}

// "点歌" on the player's main menu, "歌曲搜索" and "歌名首拼" on the class pages, the initials of a demo
// song typed on the search dialog and "搜索": the song list page shows with the song, and the
// service received the search by initials (kind 31). The next step chooses the song there.
StepOutcome EveningRun::FindSongByInitials() {
    Checks checks;
    if (!checks.Expect(MovePanelAside(), "the lobby's panel does not move aside")) return checks.Outcome();
    OpenSongList(checks, "evening-5");
    return checks.Outcome();
}

void EveningRun::OpenSongList(Checks& checks, const std::string& shot) {
    const std::optional<XWindow> menu = WaitForPage(L"MainMenu", 20s);
    if (!checks.Expect(menu && ClickPlayerElement(*menu, L"MainMenu", L"101"), "\"点歌\" could not be clicked")) {
        Screenshot(shot + "-no-menu");
        return;
    }
    const std::optional<XWindow> classes = WaitForPage(L"CSongClassifyPage", 20s);
    if (!checks.Expect(classes && ClickPlayerElement(*classes, L"CSongClassifyPage", L"109"), "\"歌曲搜索\" could not be clicked")) {
        return;
    }
    const std::optional<XWindow> searches = WaitForPage(L"CMSearchSongDlg", 20s);
    if (!checks.Expect(searches && ClickPlayerElement(*searches, L"CMSearchSongDlg", L"601"),
                       "\"歌名首拼\" could not be clicked")) {
        Screenshot(shot + "-no-class-page");
        return;
    }
    const std::optional<XWindow> search = WaitForPage(L"CMSSPinYinDlg", 20s);
    if (!checks.Expect(search.has_value(), "the pinyin search dialog does not show")) {
        Screenshot(shot + "-no-search");
        return;
    }
    const std::string searched = "song list of kind 31, key word \"" + std::string(kSungSongInitials) + "\": 1 songs";
    const std::size_t before = m_records.LogLines(searched).size();
    checks.Expect(Type(kSungSongInitials), "the initials could not be typed");
    checks.Expect(ClickPlayerElement(*search, L"CMSSPinYinDlg", L"111"), "\"搜索\" could not be clicked");
    if (!checks.Passed()) return;
    checks.Expect(WaitFor([&] { return m_records.LogLines(searched).size() > before; }, 20s),
                  "the service found no song for a search by the initials " + std::string(kSungSongInitials));
    const std::optional<XWindow> list = WaitForPage(L"CSongListPage", 20s);
    checks.Expect(list.has_value(), "the song list page does not show");
    std::string blank;
    WaitFor(
        [&] {
            const std::optional<QImage> screen = Screenshot(shot + "-song-list");
            blank = screen && list ? NotBlank(*screen, AsQRect(list->rect)) : "no screenshot";
            return blank.empty();
        },
        10s);
    checks.ExpectNoReason(blank, "the song list page");
}

bool EveningRun::ChooseOnListPage(const std::wstring& button, const std::string& shot) {
    const std::optional<XWindow> list = WaitForPage(L"CSongListPage", 10s);
    const std::optional<ScreenRect> rows = Element(m_playerUi, L"CSongListPage", L"5006", uikit::kPlayerKitProfile.designScale);
    if (!list || !rows) return false;
    // The first row is the left half of the list's first line.
    if (!Click(list->rect.x + rows->x + rows->width / 4, list->rect.y + rows->CentreY())) return false;
    const std::optional<XWindow> choice = WaitForPage(L"CListRSSelectDlg", 10s);
    if (!choice) return false;
    Screenshot(shot);
    return ClickPlayerElement(*choice, L"CListRSSelectDlg", button) &&
           WaitFor([] { return ShownWindows("CListRSSelectDlg").empty(); }, 10s);
}

std::optional<XWindow> EveningRun::LyricWindow() const {
    // A window of the player's own along the bottom of its main dialog, as wide as it.
    if (!m_playerWindow) return std::nullopt;
    const ScreenRect& main = m_playerWindow->rect;
    for (const XWindow& window : ShownWindowsOf("KarvonaPlayer")) {
        const ScreenRect& r = window.rect;
        if (r.x == main.x && r.width == main.width && r.y > main.y && r.y + r.height == main.y + main.height) return window;
    }
    return std::nullopt;
}

std::string EveningRun::LyricBandShows(const std::string& shot) {
    std::string reason = "the lyric window does not show";
    // A row shows from three seconds before its first syllable: the first within seconds.
    WaitFor(
        [&] {
            const std::optional<XWindow> lyrics = LyricWindow();
            if (!lyrics) return false;
            const std::optional<QImage> screen = Screenshot(shot);
            if (!screen) return false;
            // The rows' letters are white, drawn with a dark outline, from the band's left;
            // the player's tips show at its right.
            const QRect band = AsQRect(lyrics->rect);
            const QRect rows(band.x(), band.y(), band.width() * 2 / 5, band.height());
            reason = NotBlank(*screen, rows, 12, 0.97);
            if (reason.empty()) reason = Shows(*screen, rows, Qt::white, 0.01, 24);
            return reason.empty();
        },
        20s);
    return reason;
}

// The song's row on the list page and "评分演唱": the song plays with the voice file as the
// microphone, its lyrics over the main dialog once "关闭" put the list page away.
StepOutcome EveningRun::SingSong() {
    Checks checks;
    if (!checks.Expect(ChooseOnListPage(L"809", "evening-6-choice"), "\"评分演唱\" could not be chosen for the song")) {
        Screenshot("evening-6-no-choice");
        return checks.Outcome();
    }
    // The lobby tells the service of the song's start.
    checks.Expect(WaitFor([&] { return m_records.Number("SELECT count(*) FROM song_starts").value_or(0) >= 1; }, 30s),
                  "the service heard of no song start");
    // "关闭" puts the list away: the lyrics over the main dialog.
    const std::optional<XWindow> list = WaitForPage(L"CSongListPage", 10s);
    checks.Expect(list && ClickPlayerElement(*list, L"CSongListPage", L"305") &&
                      WaitFor([] { return ShownWindows("CSongListPage").empty(); }, 10s),
                  "\"关闭\" on the song list page does not close it");
    if (!checks.Passed()) return checks.Outcome();
    checks.ExpectNoReason(LyricBandShows("evening-6-singing"), "the lyric band while the song plays");
    return checks.Outcome();
}

// After the song the score window shows over the main dialog; its close button ends it.
StepOutcome EveningRun::ShowScore() {
    Checks checks;
    const auto songEnd = SongLength() + 30s;
    const std::optional<XWindow> score = WaitForPage(L"CScoreWnd", songEnd);
    if (!checks.Expect(score.has_value(), "the score window does not show")) {
        Screenshot("evening-7-no-score");
        return checks.Outcome();
    }
    // Its rows are revealed one after the other: the scores are yellow in the box at the top.
    const ScreenRect& r = score->rect;
    const QRect box(r.x + r.width / 5, r.y + r.height * 3 / 20, r.width * 3 / 5, r.height * 17 / 60);
    std::string blank;
    std::string scores;
    WaitFor(
        [&] {
            const std::optional<QImage> screen = Screenshot("evening-7-score");
            blank = screen ? NotBlank(*screen, AsQRect(score->rect)) : "no screenshot";
            scores = screen ? Shows(*screen, box, QColor(255, 255, 0), 0.003, 60) : "no screenshot";
            return blank.empty() && scores.empty();
        },
        20s);
    checks.ExpectNoReason(blank, "the score window");
    checks.ExpectNoReason(scores, "the score window's scores");
    // Closed, the main menu is back (the search misses a window now and then: gone twice).
    int goneSeen = 0;
    const bool closed = ClickPlayerElement(*score, L"CScoreWnd", L"113") &&
                        WaitFor([&] { return (goneSeen = ShownWindows("CScoreWnd").empty() ? goneSeen + 1 : 0) >= 2; }, 10s);
    if (!checks.Expect(closed && WaitForPage(L"MainMenu", 10s).has_value(),
                       "the score window's close button does not bring the main menu back")) {
        Screenshot("evening-7-not-closed");
    }
    return checks.Outcome();
}

// The song found again and "录制歌曲": the background chooser's "确定" (the default music
// video), the song sung again, then the audition's "保存": the take mixed, rendered to a
// music video, charged (the member's free recording, or "确认扣费") and uploaded. The
// service stores it in the album with its scores; ffprobe reads the stored video.
StepOutcome EveningRun::RenderAndUpload() {
    Checks checks;
    // The main menu is back after the score: the song is found again and recorded.
    OpenSongList(checks, "evening-8");
    if (!checks.Passed()) return checks.Outcome();
    if (!checks.Expect(ChooseOnListPage(L"802", "evening-8-choice"), "\"录制歌曲\" could not be chosen for the song")) {
        return checks.Outcome();
    }
    const std::optional<XWindow> chooser = WaitForPage(L"CDlgBKSel", 20s);
    if (!checks.Expect(chooser.has_value(), "the background chooser does not show")) {
        Screenshot("evening-8-no-chooser");
        return checks.Outcome();
    }
    Screenshot("evening-8-background");
    checks.Expect(ClickPlayerElement(*chooser, L"CDlgBKSel", L"301"), "\"确定\" could not be clicked");
    checks.ExpectNoReason(LyricBandShows("evening-8-recording"), "the lyric band while the song is recorded");
    if (!checks.Passed()) return checks.Outcome();

    const auto songEnd = SongLength() + 30s;
    const std::optional<XWindow> audition = WaitForPage(L"CRecordAudition", songEnd);
    if (!checks.Expect(audition.has_value(), "the audition does not show after the recording")) {
        Screenshot("evening-8-no-audition");
        return checks.Outcome();
    }
    Screenshot("evening-8-audition");
    // "保存" is enabled once the lobby said the member may upload.
    checks.Expect(WaitFor(
                      [&] {
                          if (ShownWindows("CRecordAudition").empty()) return true;
                          ClickPlayerElement(*audition, L"CRecordAudition", L"201");
                          return false;
                      },
                      20s),
                  "\"保存\" on the audition could not be clicked");
    if (!checks.Passed()) return checks.Outcome();

    // The mix and the render run with their progress; then the charge, which the lobby may
    // settle alone (a free recording) or ask the member to confirm.
    const auto stored = [&] { return m_records.Number("SELECT count(*) FROM albums").value_or(0) >= 1; };
    bool confirmed = false;
    const bool uploaded = WaitFor(
        [&] {
            if (stored()) return true;
            const std::vector<XWindow> charges = ShownWindows("CDeductionDlgOkCancel");
            if (!confirmed && charges.size() == 1) {
                Screenshot("evening-8-charge");
                confirmed = ClickPlayerElement(charges.front(), L"CDeductionDlgOkCancel", L"101");
            }
            return false;
        },
        SongLength() * 4 + 60s);
    if (!checks.Expect(uploaded, "the album has no recording")) {
        Screenshot("evening-8-not-uploaded");
        return checks.Outcome();
    }
    Screenshot("evening-8-uploaded");

    // The album's recording: the service's own file, a music video of the song's length.
    const std::optional<std::string> file = m_records.Text(
        "SELECT recordings.file_name FROM albums JOIN recordings ON recordings.id = albums.recording_id");
    if (!checks.Expect(file.has_value(), "the album's recording is not stored")) return checks.Outcome();
    const std::string path = (Data() / "recordings" / *file).string();
    const auto video = media_test::Probe(path, "v");
    const auto sound = media_test::Probe(path, "a");
    checks.Expect(video.count("codec_name") && video.at("codec_name") == "wmv2",
                  "the stored recording has no wmv2 video: " + path);
    checks.Expect(sound.count("codec_name") && sound.at("codec_name") == "wmav2",
                  "the stored recording has no wmav2 sound: " + path);
    const double seconds = media_test::Seconds(video, "duration");
    checks.Expect(std::abs(seconds - m_songSeconds) <= 3.0,
                  "the stored recording lasts " + std::to_string(seconds) + " s, the song " + std::to_string(m_songSeconds) + " s");
    // The take was scored as it was sung: the album's scores are a row of the rankings.
    checks.Expect(m_records.Number("SELECT count(*) FROM scores JOIN albums ON albums.id = scores.album_id "
                                   "WHERE scores.total > 0").value_or(0) == 1,
                  "the album's recording has no score row");
    return checks.Outcome();
}

StepOutcome EveningRun::QuitPlayer() {
    Checks checks;
    checks.Expect(MovePanelAside(), "the lobby's panel does not move aside");
    // "退出" on the player's main menu, then OK to the player's question.
    const std::optional<XWindow> menu = WaitForPage(L"MainMenu", 10s);
    checks.Expect(menu.has_value(), "the player's main menu does not show");
    if (!checks.Passed()) {
        Screenshot("evening-9-no-menu");   // what the member saw instead
        return checks.Outcome();
    }
    checks.Expect(ClickPlayerElement(*menu, L"MainMenu", L"107"), "\"退出\" could not be clicked");
    checks.Expect(WaitFor([] { return ProtocolWindow(protocol::kPlayerQuitBoxTitle); }, 20s),
                  "the player does not ask before it quits");
    std::vector<XWindow> question;
    checks.Expect(WaitFor([&] { return !(question = ShownWindows(kPlayerQuitTitle)).empty(); }, 20s),
                  "the player's question does not show");
    if (!checks.Passed()) return checks.Outcome();
    Screenshot("evening-9-player-quit");
    checks.Expect(PressKeys("Return"), "the question could not be answered");
    checks.Expect(WaitFor([&] { return !ProtocolWindow(protocol::kPlayerWindowTitle) && !ProgramRuns("KarvonaPlayer"); }, 30s),
                  "the player still runs");
    return checks.Outcome();
}

StepOutcome EveningRun::QuitLobby() {
    Checks checks;
    // The lobby's icon waits in the notification area.
    checks.Expect(WaitFor([&] { return TrayIcons(kLobbyProgram).size() == 1; }, 10s),
                  "the lobby has not one icon in the notification area");
    // The close button, then the exit choice: the ring of "退出程序", and OK.
    checks.Expect(ClickLobbyElement(*m_mainWindow, L"CKarvoMobileDlg", L"103"), "the close button could not be clicked");
    const std::optional<XWindow> choice =
        WaitForSettled([] { return ShownWindowOf(kLobbyProgram, kExitChoiceWidth, kExitChoiceHeight); }, 20s);
    checks.Expect(choice.has_value(), "the exit choice does not show");
    if (!checks.Passed()) return checks.Outcome();
    Screenshot("evening-10-exit-choice");
    checks.Expect(ClickLobbyElement(*choice, L"CExitSetupDlg", L"SecondRing") &&
                      ClickLobbyElement(*choice, L"CExitSetupDlg", L"101"),
                  "the exit choice could not be answered");
    checks.Expect(m_lobby->Ended(30000), "the lobby still runs");
    checks.Expect(m_lobby->ExitCode() == 0, "the lobby ended with " + std::to_string(m_lobby->ExitCode()));
    checks.Expect(!ProtocolWindow(protocol::kLobbyWindowTitle), "the lobby's window is still there");
    checks.Expect(WaitFor([&] { return !ProgramRuns("Updater"); }, 20s), "the updater the lobby started still runs");
    return checks.Outcome();
}

StepOutcome EveningRun::StopService() {
    Checks checks;
    ::kill(m_service->Pid(), SIGTERM);
    checks.Expect(m_service->Ended(20000), "the service did not stop");
    checks.Expect(m_service->ExitCode() == 0, "the service ended with " + std::to_string(m_service->ExitCode()));
    // What the evening left is kept: the member's session has ended.
    return checks.Outcome();
}

}  // namespace evening
