/*
 * Sets up the player for each case and logs what passes through its main dialog and the lobby
 * window. The engine is opened once per process, while the app, queue, lobby window, dialog and
 * song server are made anew for every case and taken down in TearDown. Queued songs are fetched
 * from the song server, played by the engine and reported back to the dialog as window messages,
 * which TestMainDialog notes in its road before or after its base class acts on them. The current
 * folder is shared state: SetUp moves into the case's folder and TearDown moves back.
 */
#include "song_road_fixture.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>

#include "karvo/copydata_protocol.h"
#include "karvo/testing/run_process.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "player/audio_config.h"
#include "player/audio_device_config.h"
#include "player/main_dialog_messages.h"
#include "player/play_queue_entries.h"
#include "player/song_data_cache.h"
#include "support/kvwin_test_support.h"
#include "support/wait_until.h"

namespace playertest {

namespace {

constexpr int kStopped = 3;

// Gives "-" when there is no queue or no current entry, so a road event can be logged at any
// moment.
std::string CurrentSongId() {
    CMissonManager* queue = CMissonManager::GetInstance();
    CBaseMisson* entry = queue != nullptr ? queue->GetCurrentMisson() : nullptr;
    return entry != nullptr ? karvo::WideToUtf8(entry->m_song.m_strSongId) : std::string("-");
}

TempFolder& MadeFiles() {
    static TempFolder folder;
    return folder;
}

// Writes the low bytes of the value, highest first, as MIDI files want them: 480 in two bytes
// becomes 01 E0.
void PutU32(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Cuts the value into groups of seven bits, highest group first, with the top bit set on every
// byte but the last. 1920 ticks leave 00 as the last byte and 15 above it, so the result is 8F 00;
// zero still gives one byte.
std::string VariableLength(std::uint32_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) out.insert(out.begin(), static_cast<char>((value & 0x7F) | 0x80));
    return out;
}

// A one-track MIDI file: 120 beats a minute, one lyric and one note held for the seconds.
std::string HeldNoteMidi(int seconds) {
    constexpr int kTicksPerBeat = 480;
    std::string track;
    // The events are built with explicit lengths because the end-of-track event holds a zero byte,
    // at which a plain literal would be cut short. The three tempo bytes 07 A1 20 are the 500,000.
    track += VariableLength(0) + std::string("\xFF\x51\x03\x07\xA1\x20", 6);   // 500,000 us a beat
    track += VariableLength(0) + std::string("\xFF\x05\x02la", 5);
    track += VariableLength(0) + std::string("\x90\x3C\x64", 3);
    // At two beats a second, one second is 960 ticks; this delay before the note-off is what gives
    // the song its length.
    track += VariableLength(static_cast<std::uint32_t>(seconds * 2 * kTicksPerBeat)) + std::string("\x80\x3C\x40", 3);
    track += VariableLength(0) + std::string("\xFF\x2F\x00", 3);
    std::string file = "MThd";
    PutU32(file, 6, 4);
    PutU32(file, 0, 2);
    PutU32(file, 1, 2);
    PutU32(file, kTicksPerBeat, 2);
    file += "MTrk";
    // The chunk's length stands before its data, so the track has to be complete by now.
    PutU32(file, static_cast<std::uint32_t>(track.size()), 4);
    return file + track;
}

// 16-bit mono WAV at 44.1 kHz of a sung middle C: harmonics and a vibrato.
[[maybe_unused]] void WriteVoice(const std::string& path, int seconds) {
    constexpr int kRate = 44100;
    std::string samples;
    double phase = 0;
    for (int n = 0; n < seconds * kRate; ++n) {
        const double t = static_cast<double>(n) / kRate;
        // The phase is summed step by step because the pitch keeps moving: 5.5 times a second it
        // swings up to 0.3 of a semitone either way. Computing it from the time and the momentary
        // pitch would make the wave jump.
        phase += 2 * M_PI * 261.63 * std::pow(2.0, 0.3 * std::sin(2 * M_PI * 5.5 * t) / 12) / kRate;
        // The three amplitudes add up to 7800 at most, well inside 16 bits, so the cast cannot
        // overflow.
        const auto sample = static_cast<std::int16_t>(5000 * std::sin(phase) + 2000 * std::sin(2 * phase) + 800 * std::sin(3 * phase));
        samples.push_back(static_cast<char>(sample & 0xFF));
        samples.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
    auto little = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return out;
    };
    // The RIFF size counts all that follows it: 36 bytes of header and the samples. One frame is 2
    // bytes, hence 2 * kRate bytes a second.
    std::ofstream(path, std::ios::binary) << "RIFF" << little(36 + static_cast<std::uint32_t>(samples.size()), 4) << "WAVEfmt "
                                          << little(16, 4) << little(1, 2) << little(1, 2) << little(kRate, 4)
                                          << little(2 * kRate, 4) << little(2, 2) << little(16, 2) << "data"
                                          << little(static_cast<std::uint32_t>(samples.size()), 4) << samples;
}

}  // namespace

// Keeps one packed song per length. The returned reference stays good when other lengths are
// added, since a std::map does not move its elements. An empty string marks a song not made yet,
// so a failed packing is tried again at the next call.
const std::string& HeldNoteSong(int seconds) {
    static std::map<int, std::string> made;
    std::string& song = made[seconds];
    if (song.empty()) {
        const std::string stem = MadeFiles().File("held" + std::to_string(seconds));
        // The unnamed stream closes at the end of the statement, so the packer finds the whole
        // file on disk.
        std::ofstream(stem + ".mid", std::ios::binary) << HeldNoteMidi(seconds);
        const auto packed = karvo::testing::RunProcess({KVPACK_PROGRAM, stem + ".mid", "-o", stem + ".kvs"});
        EXPECT_TRUE(packed && packed->exitCode == 0);
        song = FileText(stem + ".kvs");
    }
    return song;
}

LRESULT LobbyWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return kvwin::Wnd::WindowProc(message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The bytes are copied now because the sender's buffer is only good during the message. Taking
    // cbData as the length keeps the zero bytes of UTF-16 text.
    received.push_back({data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)});
    return 1;
}

std::vector<ULONG_PTR> LobbyWindow::Codes() const {
    std::vector<ULONG_PTR> codes;
    for (const Received& message : received) codes.push_back(message.code);
    return codes;
}

std::vector<std::string> LobbyWindow::Texts(ULONG_PTR code) const {
    std::vector<std::string> texts;
    for (const Received& message : received) {
        if (message.code == code) texts.push_back(message.bytes);
    }
    return texts;
}

LRESULT TestMainDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case UM_QUIT_PLAYER:
            ++quitPosts;
            return 0;
        case UM_SONG_ENDED:
            if (holdSongEnds) {
                ++heldSongEnds;
                return 0;
            }
            // Logged before the base class runs, while the song that ended is still the current
            // entry.
            road.push_back("end " + CurrentSongId());
            break;
        case UM_NEXT_SONG:
            road.push_back("next");
            break;
        case WM_TIMER:
            timers.push_back(wParam);
            break;
        case UM_START_SONG: {
            // A start is logged only if this very message brought the engine to playing, so a
            // failed or dropped start leaves just "road.StartSong" among the calls.
            const bool wasPlaying = KarvoGetPlayState() == 1;
            Fakes().calls.push_back("road.StartSong");
            const LRESULT result = CKarvonaPlayerDlg::WindowProc(message, wParam, lParam);
            if (!wasPlaying && KarvoGetPlayState() == 1) road.push_back("start " + CurrentSongId());
            return result;
        }
        default:
            break;
    }
    return CKarvonaPlayerDlg::WindowProc(message, wParam, lParam);
}

// Takes the low 16 bits of each wchar_t, low byte first: "A" gives 41 00 00 00, and an empty text
// just the two zero bytes.
std::string Utf16Text(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    bytes.append(2, '\0');
    return bytes;
}

SongRecord Song(const std::wstring& id, const std::wstring& name) {
    SongRecord song;
    song.m_strSongId = id;
    song.m_strSongName = name;
    song.m_strSongPinyin = L"py" + id;
    return song;
}

void SongRoadTest::SetUpTestSuite() {
    static TempFolder engineFolder;
    // The initializer of a static runs once, so the engine is not opened again if the suite is set
    // up again. Its folder is static too and stays for as long as the engine may read from it.
    static const bool opened = [] {
        std::filesystem::create_directories(engineFolder.Path() / "Data");
        std::ofstream(engineFolder.File("Data/Halvern-Lite.dat"))
            << "KarvonaData 1\nsoundfont=/usr/share/sounds/sf2/TimGM6mb.sf2\naec=off\npolyphony=16\nblock-frames=2048\n";
#ifdef PLAYER_TEST_VOICE
        // The engine reads its microphone file when it opens, and plays it on from the
        // first time the microphone is on.
        WriteVoice(engineFolder.File("voice.wav"), kVoiceSeconds);
        ::setenv("KARVONA_MIC", engineFolder.File("voice.wav").c_str(), 1);
#endif
        return KarvoOpenW(karvo::Utf8ToWide(engineFolder.Path().string() + "/").c_str()) >= 0;
    }();
    ASSERT_TRUE(opened);
    Fakes();
}

void SongRoadTest::SetUp() {
    ResetFakes();
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    m_songs = std::make_unique<SongStandIn>();

    m_app = std::make_unique<CKarvonaPlayerApp>();
    m_app->m_strRecordFolder = karvo::Utf8ToWide(m_folder.File("Temp"));
    std::filesystem::create_directories(m_folder.Path() / "Temp");
    auto audio = std::make_unique<AudioConfig>(L"Data/AppSets/AudioDefConfig.xml");
    audio->SetBuiltInDefaults();
    m_app->m_sets.Register(AudioDeviceConfig::kBuiltInName, std::move(audio));
    m_app->m_sets.Register(L"AudioDeviceConfig", std::make_unique<AudioDeviceConfig>());

    // The lobby window exists before the dialog, so that no message the dialog sends it is missed.
    m_lobby = std::make_unique<LobbyWindow>();
    ASSERT_TRUE(m_lobby->CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 100, 100, nullptr));
    m_queue = new CMissonManager();
    m_dialog = std::make_unique<TestMainDialog>();
    ASSERT_TRUE(m_dialog->Create());
    // Set once the dialog exists, so that engine events find a window to go to.
    KarvoSetCBFun(&EngineEventCallback);
    // Twice as fast again: the songs' lengths matter to few cases, which set 100.
    KarvoSetTempo(200);
}

void SongRoadTest::TearDown() {
    // The callback goes first, so that stopping the song sends no event to a dialog about to go.
    // The dialog is then destroyed before the queue, app and song server it works with.
    KarvoSetCBFun(nullptr);
    KarvoStop();
    WaitStopped();
    MicIn_Stop();
    m_dialog.reset();
    delete m_queue;
    m_queue = nullptr;
    m_lobby.reset();
    m_app.reset();
    m_songs.reset();
    std::filesystem::current_path(m_previousFolder);
}

CBaseMisson* SongRoadTest::Queue(int kind, const std::wstring& id, const std::wstring& name) {
    // An entry without a name gets one from its id: "7" becomes "Song 7".
    const SongRecord song = Song(id, name.empty() ? L"Song " + id : name);
    CBaseMisson* entry = nullptr;
    if (kind == kMissonRec) entry = new CMissonRec(song);
    else if (kind == kMissonSingGrading) entry = new MissonSingGrading(song);
    else entry = new CMissonSing(song);
    m_queue->AddMisson(entry);
    return entry;
}

bool SongRoadTest::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    return kvwin::test::PumpUntil(done, timeoutMs);
}

int SongRoadTest::CountInRoad(const std::string& event) const {
    int count = 0;
    // Compares whole events, so "start s1" does not count "start s10".
    for (const std::string& seen : m_dialog->road) count += seen == event ? 1 : 0;
    return count;
}

bool SongRoadTest::WaitStopped() {
    return testing_support::WaitUntil([] { return KarvoGetPlayState() == kStopped; }, 10000);
}

}  // namespace playertest
