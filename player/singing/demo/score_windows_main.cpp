// The score window or the tuning console on a real display, for the screenshot script: a
// stand-in main window with the player's background, and over it the window with the
// suite's skin. The score window shows the scores and curve of a made-up song sung fairly
// well, with the demo song's lyrics for its replay; the console works on the built-in
// settings. No program ships it.
//   score_windows_demo --skin FOLDER --window score|console [--song SONG.kvs] [--seconds N]
// FOLDER is the build's program folder (the skin and its definitions).
#include <QApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/styles.h"
#include "player/audio_config.h"
#include "singing/score_window.h"
#include "singing/tuning_dlg.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/list_base.h"
#include "uikit/skin_names.h"
#include "uikit/ui_definition.h"

namespace {

constexpr int kMainLeft = 240;
constexpr int kMainTop = 100;
constexpr int kMainWidth = 800;
constexpr int kMainHeight = 600;

// A stand-in of the main dialog: its background picture over its client area.
class DemoMainWindow : public CListBase {
public:
    DemoMainWindow() : CListBase(0, uikit::kWindowMainDialog, nullptr) { m_layered = 0; }
};

// Four samples a second: the melody of a simple tune and a singer who mostly keeps to it.
std::vector<ScoreRecord> MadeUpSinging() {
    const int tune[] = {60, 62, 64, 60, 60, 62, 64, 60, 64, 65, 67, -1, 64, 65, 67, -1};
    std::vector<ScoreRecord> records;
    for (int i = 0; i < 120; ++i) {
        const int melody = tune[(i / 2) % 16];
        const int drift = (i % 9 == 0) ? 1 : ((i % 13 == 0) ? 12 : 0);
        const int sung = melody < 0 ? 0 : melody + drift;
        const int loud = 60 + static_cast<int>(30 * std::sin(i / 5.0));
        records.push_back({i * 250 * 1024, melody, melody < 0 ? 0 : loud, sung, 0, sung == 0 ? 80 : 900 + 25 * loud});
    }
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    std::string skin, window = "score", songPath;
    int seconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--skin") skin = argv[i + 1];
        if (option == "--window") window = argv[i + 1];
        if (option == "--song") songPath = argv[i + 1];
        if (option == "--seconds") seconds = std::atoi(argv[i + 1]);
    }
    if (skin.empty() || (window != "score" && window != "console")) {
        std::fprintf(stderr, "usage: score_windows_demo --skin FOLDER --window score|console [--song SONG.kvs] [--seconds N]\n");
        return 2;
    }
    setenv("KARVONA_AUDIO", "null", 0);
    QApplication application(argc, argv);
    const std::wstring folder = karvo::Utf8ToWide(skin);
    UIDefinitionTable definitions;
    if (!CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageRes.xml") ||
        LoadUIDefinitionFile(folder + L"/Data/UIXML/Chs.xml", definitions) != 1) {
        std::fprintf(stderr, "score_windows_demo: no skin in %s\n", skin.c_str());
        return 1;
    }
    uikit::SetUIDefinitionTable(&definitions);
    uikit::SetApplicationFontName(L"微软雅黑");

    // The engine holds the song whose lyrics the replay shows.
    TempFolder engineFolder;
    std::filesystem::create_directories(engineFolder.Path() / "Data");
    std::filesystem::copy_file(KARVONA_DATA_FILE, engineFolder.Path() / "Data/Halvern-Lite.dat");
    KarvoOpenW(karvo::Utf8ToWide(engineFolder.Path().string() + "/").c_str());
    const std::string song = songPath.empty() ? std::string() : FileText(songPath);
    if (!song.empty()) KarvoOpenLyricsFromBuffer(song.data(), static_cast<int>(song.size()));

    DemoMainWindow main;
    main.Create(0, nullptr);
    main.MoveWindow(kMainLeft, kMainTop, kMainWidth, kMainHeight);
    main.ShowWindow(SW_SHOW);

    std::unique_ptr<CScoreWnd> score;
    std::unique_ptr<CTuningDlg> console;
    AudioConfig settings{karvo::Utf8ToWide((engineFolder.Path() / "audio.xml").string())};
    if (window == "score") {
        score = std::make_unique<CScoreWnd>(uikit::kWindowScore, &main);
        score->m_nWeightedScore = 86;
        score->m_nPitchScore = 88;
        score->m_nBeatScore = 81;
        score->m_nEmotionScore = 79;
        const std::vector<ScoreRecord> records = MadeUpSinging();
        std::vector<unsigned char> bytes;
        for (const ScoreRecord& record : records) {
            for (std::int32_t field : {record.time, record.melodyNote, record.melodyVolume, record.sungNote, record.sampleScore,
                                       record.sungVolume})
                for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>((static_cast<std::uint32_t>(field) >> (8 * b)) & 0xFF));
        }
        unsigned char summary[kScoreSummaryBytes] = {};
        summary[24] = 86;
        score->SetScoreRecords(static_cast<int>(records.size()), bytes.data(), 55, 72, summary);
        score->Create(CScoreWnd::IDD, &main);
    } else {
        settings.SetBuiltInDefaults();
        console = std::make_unique<CTuningDlg>();
        console->SetAudioConfig(&settings);
        console->Create(CTuningDlg::IDD, &main);
        const UIBackgroundDef& record = console->BackgroundRecord();
        console->MoveWindow(kMainLeft + (kMainWidth - record.width) / 2, kMainTop + record.top, record.width, record.height);
        console->ShowWindow(SW_SHOW);
        console->SetWindowText(L"TiaoYinTai");
    }

    QTimer::singleShot(seconds * 1000, [] { QApplication::quit(); });
    const int result = application.exec();
    score.reset();
    console.reset();
    main.DestroyWindow();
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
