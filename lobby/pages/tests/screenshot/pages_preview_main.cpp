// The member and device pages on a real display, drawn from the suite's own skin, for the
// screenshot test and for looking at them; no program uses it. The voice key test runs on
// the engine's null device with a held tone for a microphone; the camera is a fake one.
//   lobby_pages_preview --skin FOLDER --page NAME [--seconds N]
// NAME: settings-speaker, settings-mic, settings-camera, personal, personal-preview,
// editor, key-test.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "karvo/testing/demo_options.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "lobby/ding_diao_dlg.h"
#include "lobby/image_editer_dlg.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/pages.h"
#include "lobby/personal_infor_dlg.h"
#include "uikit/kit_utilities.h"
#include "screenshot/preview_skin.h"

namespace {

// A picture to edit: an evening sky over hills with a moon.
std::string MakePicture(const TempFolder& folder) {
    // Drawn from code, so the editor has a picture without one being stored with the tests. At
    // 1200 x 800 it is larger than the editor's own window.
    QImage picture(1200, 800, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(0x1B, 0x20, 0x29));
    sky.setColorAt(0.6, QColor(0x2E, 0x6C, 0x8A));
    sky.setColorAt(1, QColor(0xF0, 0xA0, 0x60));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xF4, 0xF1, 0xDE));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(760, 260), 110, 110);
    painter.setBrush(QColor(0x0F, 0x12, 0x18));
    QPainterPath hills(QPointF(0, 800));
    // The ridge is two sine waves laid over each other around y = 620, which keeps it between 530
    // and 710. At x = 0 both are zero and it starts at 620 exactly.
    for (int x = 0; x <= 1200; x += 20) hills.lineTo(x, 620 - 60 * std::sin(x / 130.0) - 30 * std::sin(x / 47.0));
    // Takes the outline down to the bottom right corner. The fill closes the path back to its
    // start at the bottom left, so all the ground below the ridge is painted.
    hills.lineTo(1200, 800);
    painter.drawPath(hills);
    // The painter must let go of the image before it is saved.
    painter.end();
    const std::string path = folder.File("evening.png");
    picture.save(QString::fromStdString(path));
    return path;
}

// The editor with its file dialog replaced by a fixed path, so the preview can load a picture with
// nobody there to choose one.
class PreviewEditor : public lobby::CImageEditerDlg {
public:
    // The slot is only pointed to, not owned, and has to outlive the editor.
    PreviewEditor(std::wstring picture, std::unique_ptr<kvgdi::Bitmap>* slot)
        : CImageEditerDlg(L"preview", slot), m_picture(std::move(picture)) {}

protected:
    bool ChoosePictureFile(std::wstring& path) override {
        path = m_picture;
        return true;
    }

private:
    std::wstring m_picture;
};

// A complete member for the personal page. The values agree with each other, as 23 July is the
// first day of 狮子座, and the marriage is the one field with visibility 2. The tone is set as well,
// so the page shows its text in place of the links for a member without one.
void FillAccount() {
    auto lobby = lobby::LockLobby();
    lobby::LobbyAccount& account = lobby->account;
    account.email = L"xiaoming@karvo.example";
    account.nickname = {L"小明", 1};
    account.sex = {L"1", 1};
    account.birthday = {L"1990-07-23", 1};
    account.marriage = {L"1", 2};
    account.place = {L"440000-440300-0", 1};
    account.constellation = {L"狮子座", 1};
    account.blood = {L"O", 1};
    lobby->session.signedInAccount = account.email;
    lobby->tone = lobby::ToneState{1, 1, 3, 392, 25};
}

// A WAV of a held G4 for the engine's microphone.
std::string HeldTone(const TempFolder& folder) {
    const int rate = 44100;
    const int seconds = 20;
    std::string wav = "RIFF";
    // Appends the low bytes of a number, lowest first, as WAV needs. put(44100, 4) writes 44 AC 00
    // 00, since 44100 is 0xAC44.
    auto put = [&wav](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) wav += char((value >> (8 * i)) & 0xFF);
    };
    // The RIFF size counts what follows it: 36 bytes of headers and the samples. Here that is 36 +
    // 44100 * 20 * 2 = 1764036.
    put(36 + rate * seconds * 2, 4);
    wav += "WAVEfmt ";
    // The format block: 16 bytes long, PCM, one channel, 44100 samples and so 88200 bytes a
    // second, 2 bytes a sample, 16 bits. A change to the sample size or the channels has to be
    // made in the sizes above and below too.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(rate * seconds * 2, 4);
    // The peak of 20000 stays below the 32767 a 16-bit sample can hold, so the tone is loud but
    // not clipped.
    for (int n = 0; n < rate * seconds; ++n) put(std::uint16_t(std::int16_t(20000 * std::sin(2 * M_PI * 392 * n / rate))), 2);
    const std::string path = folder.File("tone.wav");
    std::ofstream(path, std::ios::binary) << wav;
    return path;
}

}  // namespace

// Returns 2 for bad options or an unknown page name and 1 when the skin or a window cannot be set
// up. The settings and personal pages run in the message loop at the end, while the editor and the
// key test run modally and return from their own branches.
int main(int argc, char** argv) {
    ::setenv("KARVO_FAKE_CAMERAS", "Karvo Camera", 0);
    QApplication application(argc, argv);
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "lobby_pages_preview");
    if (!options) return 2;
    std::string page = "settings-speaker";
    // Stopping one short of argc keeps argv[i + 1] in range, so a trailing --page without a name
    // is ignored. When the option is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--page") == 0) page = argv[i + 1];
    }
    const std::wstring folder = karvo::Utf8ToWide(options->skin);
    UIDefinitionTable definitions;
    if (!LoadLobbyPreviewSkin(folder, definitions)) return 1;
    // The personal page reads the city dictionary beside its program.
    {
        // With an error code these calls do not throw. A failed copy does not stop the preview,
        // which matters for pages that need no dictionary.
        std::error_code error;
        const std::filesystem::path here = karvo::WideToUtf8(GetExeFolder());
        std::filesystem::create_directories(here / "Data", error);
        std::filesystem::copy_file(options->skin + "/Data/dic_city.xml", here / "Data/dic_city.xml",
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    // Holds the tone, the engine's data file and the picture, so it lives until main returns.
    TempFolder scratch;
    if (page == "key-test") {
        std::filesystem::create_directories(scratch.Path() / "Data");
        std::ofstream(scratch.Path() / "Data/Halvern-Lite.dat")
            << "KarvonaData 1\nsoundfont=/usr/share/sounds/sf2/TimGM6mb.sf2\n";
        ::setenv("KARVONA_AUDIO", "null", 1);
        ::setenv("KARVONA_MIC", HeldTone(scratch).c_str(), 1);
        // The engine is opened after its environment variables and data file are in place, and is
        // given the folder with a closing slash.
        KarvoOpenW(karvo::Utf8ToWide(scratch.Path().string() + "/").c_str());
    }
    // The account is filled before the windows are made, as the pages read it when they open.
    FillAccount();
    lobby::CKarvoMobileApp app;
    lobby::CKarvoMobileDlg main(nullptr);
    if (!main.Create(lobby::IDD_KARVOMOBILE_DIALOG, nullptr)) return 1;
    {
        auto lobby = lobby::LockLobby();
        lobby->headPicture = std::shared_ptr<const kvgdi::Bitmap>(
            kvgdi::Bitmap::FromFile((folder + L"/Picture/PersonalInfor/headIcon/HeadIcon5.png").c_str()));
    }
    main.Devices().FillDeviceMaps({{0, L"扬声器 (Karvo USB Audio)"}, {1, L"HDMI 输出"}},
                                  {{0, L"麦克风 (Karvo USB Audio)"}});
    main.SelectOutputDevice(0);
    main.SelectInputDevice(0);
    // Ends the program by itself after the given seconds, so a script that took its picture needs
    // nobody to close the window.
    QTimer::singleShot(options->seconds * 1000, &application, [] { PostQuitMessage(0); });

    std::unique_ptr<CLobbyPage> shown;
    // rfind with position 0 tests for a prefix, so all the settings names come here. The speaker
    // tab needs no press, being the one the page opens on.
    if (page.rfind("settings", 0) == 0) {
        shown = lobby::OpenSettingsPage(main);
        if (!shown) return 1;
        if (page == "settings-mic") shown->OnButtonClick(102);
        if (page == "settings-camera") shown->OnButtonClick(103);
    } else if (page.rfind("personal", 0) == 0) {
        shown = lobby::OpenPersonalPage(main);
        if (!shown) return 1;
        if (page == "personal-preview") shown->OnButtonClick(1022);
    } else if (page == "editor") {
        // Declared before the editor, which keeps its address, and therefore destroyed after it.
        std::unique_ptr<kvgdi::Bitmap> slot;
        PreviewEditor editor(karvo::Utf8ToWide(MakePicture(scratch)), &slot);
        // DoModal does not return until the editor closes, so the presses are queued beforehand
        // and run inside its loop. The mouse messages drag the picture 40 px to the right and 20
        // px up, and the button is released where the move ended.
        QTimer::singleShot(500, [&editor] {
            for (int step = 0; step < 2; ++step) editor.OnButtonClick(101);
            editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
            editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, 130));
            editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(240, 130));
        });
        editor.DoModal();
        return 0;
    } else if (page == "key-test") {
        lobby::CDingDiaoDlg test(&main, main);
        // The choices are pressed once the dialog is running. Button 145 follows at 2.5 seconds,
        // which leaves the test about two seconds of the held tone to listen to.
        QTimer::singleShot(400, [&test] {
            for (int id : {101, 120, 131, 143}) test.OnButtonClick(id);
        });
        QTimer::singleShot(2500, [&test] { test.OnButtonClick(145); });
        test.DoModal();
        return 0;
    } else {
        return 2;
    }
    const int result = kvwin::RunMessageLoop();
    // The page was opened on the main window, so it goes first.
    shown.reset();
    main.DestroyWindow();
    return result;
}
