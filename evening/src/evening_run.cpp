/*
 * Sets up the surroundings of one evening, gives the steps their helpers for finding, clicking and
 * capturing things on the screen, and clears everything away at the end. The constructor does not
 * throw its own setup failures but notes them in m_setupError, and each step from Steps checks
 * that text before it runs. Clicks go from a name in a UI definition through Element to a screen
 * position. EndEverything runs from the destructor, so programs are also ended when a step failed
 * midway.
 */
#include "evening_run.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "karvo/text_codec.h"
#include "sung_voice.h"
#include "kvwin/cross_process.h"
#include "uikit/kit_context.h"
#include "uikit/ui_numbers.h"

namespace evening {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Data() needs m_root, which is declared before m_records and is therefore already constructed
// here.
EveningRun::EveningRun(EveningOptions options) : m_options(std::move(options)), m_records(Data()) {
    std::error_code error;
    fs::create_directories(m_options.outputFolder, error);
    // The programs work in the folder of their executable and write beside themselves.
    fs::copy(m_options.programFolder, Programs(), fs::copy_options::recursive, error);
    if (error) m_setupError = "the program folder could not be copied: " + error.message();
    for (const char* folder : {"runtime", "config"}) {
        fs::create_directory(m_root.Path() / folder);
        // A runtime folder is expected to be open to its owner alone, so the rights are set
        // outright instead of being left to the umask.
        fs::permissions(m_root.Path() / folder, fs::perms::owner_all);
    }
    // Set here, so the window protocol of this process and of every program it starts
    // meet in the run's own folder.
    ::setenv("XDG_RUNTIME_DIR", (m_root.Path() / "runtime").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_root.Path() / "config").c_str(), 1);
    // Setup goes on after a failure, and a later message replaces an earlier one, so the steps
    // report the last.
    if (!kvwin::StartCrossProcessMessaging()) m_setupError = "the window protocol did not start";
    if (!m_sound.Start()) m_setupError = "the private sound server did not start: " + m_sound.Error();
    // The member sings the song twice: scored, then recorded.
    m_voice = m_root.Path() / "voice.wav";
    const SungVoice voice = WriteSungVoice(m_options.songsFolder / kSungSongFile, m_voice, 2);
    if (!voice.error.empty()) m_setupError = voice.error;
    m_songSeconds = voice.songSeconds;
    // Read from the copied folder, so this has to follow the copy above. Any result but 1 counts
    // as a failure.
    if (LoadUIDefinitionFile(karvo::Utf8ToWide((Programs() / "Data/UIXML/ChsMain.xml").string()), m_lobbyUi) != 1) {
        m_setupError = "the lobby's UI definition could not be read";
    }
    if (LoadUIDefinitionFile(karvo::Utf8ToWide((Programs() / "Data/UIXML/Chs.xml").string()), m_playerUi) != 1) {
        m_setupError = "the player's UI definition could not be read";
    }
}

EveningRun::~EveningRun() { EndEverything(); }

// The xcb entry is needed because main sets this process to the offscreen platform, under which
// the programs would show no windows to click. m_voice must be set before this is called.
std::vector<std::string> EveningRun::Environment() const {
    return {
        "QT_QPA_PLATFORM=xcb",
        // Cameras that show a moving test picture.
        "KARVO_FAKE_CAMERAS=Evening Camera",
        // The member's voice, sung into the engine's microphone.
        "KARVONA_MIC=" + m_voice.string(),
    };
}

// Looks up the window's definition, then takes the first element whose RESID or Name matches, and
// scales its four numbers. An unknown window or element gives an empty result, not an empty
// rectangle.
std::optional<ScreenRect> EveningRun::Element(const UIDefinitionTable& table, const std::wstring& window,
                                              const std::wstring& name, double scale) {
    const UIDefinitionTable::Definition* elements = table.Find(window);
    if (elements == nullptr) return std::nullopt;
    for (const UIElement& element : *elements) {
        if (element.Text(L"RESID") != name && element.Text(L"Name") != name) continue;
        const auto scaled = [&](const wchar_t* name) { return uikit::ScaleDesign(element.Number(name), scale); };
        return ScreenRect{scaled(L"LEFT"), scaled(L"TOP"), scaled(L"WIDTH"), scaled(L"HEIGHT")};
    }
    return std::nullopt;
}

// Element positions are relative to the window, so its corner is added: a window at x 300 with the
// element's centre at 40 is clicked at 340. When the element is not found, nothing is clicked and
// the result is false.
bool EveningRun::ClickElement(const XWindow& window, const UIDefinitionTable& table, const std::wstring& name,
                              const std::wstring& elementName, double scale) {
    const std::optional<ScreenRect> element = Element(table, name, elementName, scale);
    return element && Click(window.rect.x + element->CentreX(), window.rect.y + element->CentreY());
}

bool EveningRun::ClickPlayerElement(const XWindow& window, const std::wstring& name, const std::wstring& element) const {
    return ClickElement(window, m_playerUi, name, element, uikit::kPlayerKitProfile.designScale);
}

// Empty both when the screen could not be saved and when the saved picture does not load.
std::optional<QImage> EveningRun::Screenshot(const std::string& name) {
    const fs::path png = m_options.outputFolder / (name + ".png");
    if (!SaveScreen(png)) return std::nullopt;
    QImage image(QString::fromStdString(png.string()));
    if (image.isNull()) return std::nullopt;
    return image;
}

// Compares the full path behind each process's exe link, so a program of the same name started
// from another folder does not match. If /proc cannot be listed, the result is empty.
std::vector<pid_t> EveningRun::ProgramProcesses(const std::string& program) const {
    std::vector<pid_t> pids;
    const fs::path executable = Programs() / program;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Process folders have names of digits alone; entries such as self are passed over, which
        // also keeps stol from throwing on them.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The link cannot be read when the process has just ended or belongs to another user; that
        // entry is skipped and the scan goes on.
        std::error_code unreadable;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", unreadable);
        if (!unreadable && exe == executable) pids.push_back(pid_t(std::stol(name)));
    }
    return pids;
}

// Once the lobby is dead it can start nothing more, so the search for its programs afterwards
// misses no late one from it.
void EveningRun::EndEverything() {
    // The lobby first, then what it started (by process id: they run from this run's own
    // folder, so nothing else matches), then the service.
    if (m_lobby && m_lobby->Running()) m_lobby->Kill();
    for (const char* program : {"KarvonaPlayer", "Updater"}) {
        for (pid_t pid : ProgramProcesses(program)) ::kill(pid, SIGKILL);
    }
    if (m_service && m_service->Running()) {
        ::kill(m_service->Pid(), SIGTERM);
        // The service is asked to end with SIGTERM first and is killed only if it has not ended
        // within the wait.
        if (!m_service->Ended(10000)) m_service->Kill();
    }
    kvwin::StopCrossProcessMessaging();
    // The service's log stays beside the screenshots; the data folder goes with the run.
    std::error_code error;
    // This has to happen here because m_root is destroyed after the destructor's body. A missing
    // log, as when the service never started, is ignored.
    fs::copy_file(Data() / "service.log", m_options.outputFolder / "service.log", fs::copy_options::overwrite_existing, error);
}

// The steps hold this object's pointer, so it must outlive the list. The programs quit in the
// reverse of their starting order: player, lobby, service.
std::vector<Step> EveningRun::Steps() {
    auto step = [this](const char* name, StepOutcome (EveningRun::*run)()) {
        return Step{name, [this, run] {
                        // Tested when the step runs, not when the list is built; after a failed
                        // setup no step's own function is called.
                        if (!m_setupError.empty()) return StepOutcome::Failed(m_setupError);
                        return (this->*run)();
                    }};
    };
    return {
        step("the local service starts on a fresh data folder", &EveningRun::StartService),
        step("the lobby shows its login window", &EveningRun::ShowLoginWindow),
        step("the member demo signs in", &EveningRun::SignIn),
        step("the player starts from the lobby's main window", &EveningRun::StartPlayer),
        step("a song is found by its pinyin initials", &EveningRun::FindSongByInitials),
        step("the song is sung with the voice file", &EveningRun::SingSong),
        step("the score window shows", &EveningRun::ShowScore),
        step("the recording is rendered and uploaded to the album", &EveningRun::RenderAndUpload),
        step("the player quits", &EveningRun::QuitPlayer),
        step("the lobby quits", &EveningRun::QuitLobby),
        step("the local service stops", &EveningRun::StopService),
    };
}

}  // namespace evening
