// The recording audition over the player's main dialog on a real display: the suite's
// skin, the real main dialog, the audition with its preview playing a recording's video
// through the lyric blend module beside this program, with a title and two lyric rows. A
// hidden window stands for the lobby. For the screenshot test and for looking at the
// audition; no program uses it.
//   audition_demo --skin FOLDER --video FILE.wmv [--seconds N]
#include <QApplication>
#include <QTimer>

#include <fstream>

#include "dialogs/dialog_parts.h"
#include "karvo/copydata_protocol.h"
#include "karvo/filters/lyric_overlay.h"
#include "karvo/lyric/lyrics_data.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/media_window_hooks.h"
#include "karvo/testing/demo_options.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvcom/co_create.h"
#include "kvwin/msgbox.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/neighbours.h"
#include "recording/player_recording.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"
#include "uikit/ocx_manager.h"

namespace {

// A title and a line in each row over the first minute.
void WriteLyrics(const std::string& path) {
    CLyricsData document;
    document.SongName = L"小星星";
    document.SingerName = L"Karvo";
    CLyrics part;
    part.ColorType = L"Mail";
    part.Channels.resize(2);
    const wchar_t* lines[] = {L"一闪一闪亮晶晶", L"满天都是小星星"};
    for (int row = 0; row < 2; ++row) {
        CLyricTrack line;
        line.Txt = lines[row];
        line.TmBegin = 0;
        line.TmEnd = 60000 * 1024;
        line.ScanTracks.emplace_back(0, 60000 * 1024, line.Txt);
        part.Channels[static_cast<size_t>(row)].Tracks.push_back(line);
    }
    part.PlayCounts = {CPlayCount(0, 0, 4), CPlayCount(0, 60000 * 1024, 0)};
    document.Parts.push_back(part);
    document.SaveFile(karvo::Utf8ToWide(path));
}

std::string Option(int argc, char** argv, const std::string& name) {
    for (int i = 1; i + 1 < argc; i += 2)
        if (argv[i] == name) return argv[i + 1];
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "audition_demo");
    const std::string video = Option(argc, argv, "--video");
    if (!options || video.empty()) return 2;
    kvwin::SetApplicationTitle(L"KarvonaPlayer");
    CKarvonaPlayerApp app;
    app.m_strFontName = app.m_strAltFontName = L"微软雅黑";
    uikit::SetApplicationFontName(app.m_strFontName);
    const std::wstring folder = karvo::Utf8ToWide(options->skin);
    if (CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageRes.xml") != 1) {
        return 1;
    }
    UIDefinitionTable definitions;
    if (LoadUIDefinitionFile(folder + L"/Data/UIXML/Chs.xml", definitions) != 1) return 1;
    uikit::SetUIDefinitionTable(&definitions);
    RegisterKitAccelerators();
    karvo::media::RegisterMediaClasses();
    karvo::media::RegisterMediaWindowHooks();
    player::Neighbours parts;
    player::dialogs::AddDialogParts(parts);
    parts.recording = NewPlayerRecording();
    player::InstallNeighbours(std::move(parts));

    TempFolder work;
    {
        std::ofstream list(work.File("ocx.xml"));
        list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OCX>\n  <ITEM NAME=\"LyricBlendFilter\" "
                "PATH=\"LyricBlendFilter.so\" GUIID=\""
             << kvcom::GuidToString(CLSID_LyricBlendFilter) << "\"/>\n</OCX>\n";
    }
    COcxManager components;
    components.Load(karvo::Utf8ToWide(work.File("ocx.xml")));
    WriteLyrics(work.File("take.lyr"));

    kvwin::Wnd lobby;
    lobby.CreateEx(0, karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle, WS_POPUP, 0, 0, 1, 1, nullptr);
    auto* mainDialog = new CKarvonaPlayerDlg;
    mainDialog->Create(kMainDialogTemplate, nullptr);
    QTimer::singleShot(500, [&] {
        std::unique_ptr<player::Audition> audition =
            player::TheRecording().NewAudition(karvo::Utf8ToWide(video), mainDialog);
        audition->SetLyricFile(karvo::Utf8ToWide(work.File("take.lyr")));
        audition->DoModal();
    });
    QTimer::singleShot(options->seconds * 1000, &application, &QApplication::quit);
    const int result = application.exec();
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
