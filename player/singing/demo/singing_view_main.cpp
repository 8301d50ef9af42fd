// The singing view on a real display, for the screenshot script: a stand-in main window
// whose video host loops the placeholder music video, with the lyric window over its lower
// part showing a demo song the engine plays on its null device. No program ships it.
//   singing_view_demo --skin FOLDER --song SONG.kvs [--seconds N]
// FOLDER is the build's program folder (the skin and Data/Wmv/MV/Default.wmv).
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "karvo/media/filter_graph.h"
#include "karvo/media/media_window_hooks.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/styles.h"
#include "singing/engine_lyrics.h"
#include "singing/static_video.h"
#include "singing/video_player.h"
#include "singing/wnd_lyrics.h"
#include "uikit/image_res_manager.h"

namespace {

constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 640;
// The lyric area of the stand-in's layout (its top a and bottom b in the client area).
constexpr int kLyricAreaTop = 480;
constexpr int kLyricAreaBottom = 545;

// The main window's part: loops the background video at its end.
class DemoMainWindow : public kvwin::Wnd {
public:
    CVidoePlayer* player = nullptr;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != CVidoePlayer::kDefaultGraphEventMessage || !player || !player->m_pMediaEvent)
            return Wnd::WindowProc(message, wParam, lParam);
        long code = 0;
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        while (player->m_pMediaEvent->GetEvent(&code, &param1, &param2, 0) == S_OK) {
            if (code == EC_COMPLETE && player->m_pMediaSeeking) {
                LONGLONG start = 0;
                player->m_pMediaSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                                      AM_SEEKING_NoPositioning);
            }
            player->m_pMediaEvent->FreeEventParams(code, param1, param2);
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string skin, songPath;
    int seconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--skin") skin = argv[i + 1];
        if (option == "--song") songPath = argv[i + 1];
        if (option == "--seconds") seconds = std::atoi(argv[i + 1]);
    }
    if (skin.empty() || songPath.empty()) {
        std::fprintf(stderr, "usage: singing_view_demo --skin FOLDER --song SONG.kvs [--seconds N]\n");
        return 2;
    }
    setenv("KARVONA_AUDIO", "null", 0);
    QApplication application(argc, argv);
    karvo::media::RegisterMediaClasses();
    karvo::media::RegisterMediaWindowHooks();
    const std::wstring skinFolder = karvo::Utf8ToWide(skin);
    if (!CImageResManager::GetInstance()->Load(skinFolder + L"/KarvoSkin.kvsk", skinFolder + L"/Data/UIXML/ImageRes.xml")) {
        std::fprintf(stderr, "singing_view_demo: no skin in %s\n", skin.c_str());
        return 1;
    }

    // The engine on its null device, with the demo song.
    TempFolder engineFolder;
    std::filesystem::create_directories(engineFolder.Path() / "Data");
    std::filesystem::copy_file(KARVONA_DATA_FILE, engineFolder.Path() / "Data/Halvern-Lite.dat");
    const std::string song = FileText(songPath);
    if (KarvoOpenW(karvo::Utf8ToWide(engineFolder.Path().string() + "/").c_str()) < 0 || song.empty() ||
        KarvoOpenLyricsFromBuffer(song.data(), static_cast<int>(song.size())) != 0) {
        std::fprintf(stderr, "singing_view_demo: the engine did not take %s\n", songPath.c_str());
        return 1;
    }
    SetCurrentSongNamesSource([](std::wstring& songName, std::wstring& singerName) {
        songName = L"两只老虎";
        singerName = L"Karvo";
    });

    DemoMainWindow mainWindow;
    mainWindow.CreateEx(0, L"#32770", L"Karvona Player", WS_POPUP | WS_VISIBLE, 128, 80, kClientWidth, kClientHeight, nullptr);
    CStaticVideo host;
    host.Create(L"", WS_VISIBLE, RECT{0, 0, kClientWidth, kClientHeight}, &mainWindow, CStaticVideo::IDC);
    CVidoePlayer player;
    player.SetHost(&host);
    host.SetPlayer(&player);
    mainWindow.player = &player;
    player.OpenFile(skinFolder + L"/Data/Wmv/MV/Default.wmv");

    // The main dialog's lyric layout: the window spans the client width at its bottom,
    // its upper b - a pixels for the beat marks, then two rows of equal height.
    const int lyricHeight = (kLyricAreaTop + kClientHeight - kLyricAreaBottom) / 4 + (kLyricAreaBottom - kLyricAreaTop);
    const int free = kLyricAreaBottom - kLyricAreaTop;
    const int rowHeight = (kLyricAreaTop + lyricHeight - kLyricAreaBottom) / 2;
    CWndLyrics lyrics(&mainWindow, L"微软雅黑");
    lyrics.Create(CWndLyrics::IDD, &mainWindow);
    lyrics.MoveWindow(128, 80 + kClientHeight - lyricHeight, kClientWidth, lyricHeight, FALSE);
    lyrics.SetBeatRect(RECT{16, 6, 16 + (free - 10) * 352 / 96, free - 4});
    lyrics.SetRowRects(RECT{16, free, kClientWidth - 16, free + rowHeight},
                       RECT{16, free + rowHeight, kClientWidth - 16, free + 2 * rowHeight});
    lyrics.SetLyricFont(std::make_shared<kvgdi::Font>(L"黑体", 0.75f * static_cast<float>(rowHeight),
                                                      kvgdi::FontStyleRegular, kvgdi::UnitPixel));
    lyrics.SetTimeSource(&KarvoGetMidiTime);
    lyrics.Reset();
    lyrics.LoadFromEngine();
    lyrics.ShowWindow(SW_SHOWNA);
    lyrics.StartThread();
    KarvoPlayFromBuffer(song.data(), static_cast<int>(song.size()));
    if (player.m_pMediaControl) player.m_pMediaControl->Run();

    QTimer::singleShot(seconds * 1000, [] { QApplication::quit(); });
    const int result = application.exec();
    lyrics.StopThread();
    player.CloseGraph();
    KarvoStop();
    return result;
}
