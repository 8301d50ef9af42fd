// The ring tone maker on real parts: the recording's WAV played by the WavRender module of
// the program folder on a private sound server, the cut marked on the slider, a letter
// chosen, the cut encoded by the MP3 encoder on its worker and filed in the record folder.
// The MP3s are decoded back by ffprobe.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "karvo/audio/testing/pulse_daemon.h"
#include "karvo/components/wave.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvgdi/graphics.h"
#include "make_ring_dlg.h"
#include "player/karvona_player_app.h"
#include "recording/upload_manager.h"
#include "source/clips.h"
#include "support/kvwin_test_support.h"
#include "support/when_open.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/ocx_manager.h"
#include "writer/ffprobe.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr long kMp3Frame = 1152;

// The sample frames of the stereo MP3 as the ffmpeg program decodes it (its encoder delay
// taken off); -1 when it cannot.
long DecodedFrames(const TempFolder& scratch, const std::string& mp3) {
    const std::string raw = scratch.File("decoded.raw");
    if (!media_test::RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", mp3, "-ac", "2", "-f", "s16le", raw})) return -1;
    return static_cast<long>(fs::file_size(raw) / 4);
}

class RingTone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        m_app.ChooseFonts();
        ASSERT_EQ(LoadUIDefinitionFile(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/UIXML/Chs.xml"), m_app.m_texts), 1);
        uikit::SetUIDefinitionTable(&m_app.m_texts);
        std::ofstream list(m_work.File("ocx.xml"));
        list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OCX>\n  <ITEM NAME=\"Wave\" PATH=\"WavRender.so\" GUIID=\""
             << kvcom::GuidToString(CLSID_Wave) << "\"/>\n</OCX>\n";
        list.close();
        ASSERT_EQ(m_components.Load(karvo::Utf8ToWide(m_work.File("ocx.xml"))), 1);
        UploadManagerSetup setup;
        setup.recordFolder = [this] { return karvo::Utf8ToWide(m_records.Path().string()); };
        m_uploads = std::make_unique<CUploadManager>(std::move(setup));
    }

    // The recording's saved mix in the record folder.
    std::wstring Recording(int seconds) {
        const std::string path = m_records.File("20261217-take.wav");
        media_test::WriteWav(path, kRate, 2, seconds * kRate);
        return karvo::Utf8ToWide(path);
    }

    // Runs the maker with the letter choice given; the action marks the cut.
    INT_PTR Make(const std::wstring& wave, int letter, std::function<void(CDlgMakeRing&)> mark = {}) {
        CDlgMakeRing maker(nullptr, *m_uploads, [letter](kvwin::Wnd*) { return letter; });
        maker.SetWavePath(wave);
        recording_test::WhenOpen(maker, [&] {
            if (mark) mark(maker);
            maker.OnButtonClick(104);
        });
        return maker.DoModal();
    }

    karvo::audio::testing::PrivatePulseDaemon m_daemon;
    CKarvonaPlayerApp m_app;
    TempFolder m_work;
    TempFolder m_records;
    COcxManager m_components;
    std::unique_ptr<CUploadManager> m_uploads;
};

TEST_F(RingTone, MarksAndLettersMakeTheCutUnderTheLettersName) {
    QImage plate(16, 24, QImage::Format_ARGB32);
    plate.fill(0xFFFF00FF);
    CImageResManager::GetInstance()->SetImage(L"PointPlate", std::make_unique<kvgdi::Bitmap>(plate));
    const std::wstring wave = Recording(80);
    const INT_PTR made = Make(wave, 2, [](CDlgMakeRing& maker) {
        EXPECT_EQ(maker.Length(), 80);
        maker.Slider().SetPos(12);
        maker.OnButtonClick(107);
        EXPECT_EQ(maker.MarkState(), 1);
        EXPECT_EQ(maker.StartText(), L"12秒");
        // The end is taken once the playback passed the start.
        for (int second = 0; second < 13; ++second) maker.SendMessage(WM_TIMER, TIMER_RING_PLAY);
        maker.Slider().SetPos(75);
        maker.OnButtonClick(107);
        EXPECT_EQ(maker.MarkState(), 2);
        EXPECT_EQ(maker.EndText(), L"01:15");
        EXPECT_EQ(maker.CutLength(), 63);
        EXPECT_LT(maker.StartMarkerX(), maker.EndMarkerX());
        // A plate stands at each marker, its left at the marker.
        kvgdi::Bitmap canvas(1280, 800, kvgdi::PixelFormat32bppARGB);
        {
            kvgdi::Graphics graphics(&canvas);
            maker.DrawContent(&graphics);
        }
        const QImage drawn = canvas.GetQImage().convertToFormat(QImage::Format_ARGB32);
        QRect plates;
        int platePixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) == 0xFFFF00FFu) {
                    plates |= QRect(x, y, 1, 1);
                    ++platePixels;
                }
        EXPECT_EQ(platePixels, 2 * 16 * 24);
        EXPECT_EQ(plates.left(), maker.StartMarkerX());
        EXPECT_EQ(plates.right(), maker.EndMarkerX() + 15);
    });
    EXPECT_EQ(made, IDOK);
    const std::string tone = (m_records.Path() / "C-20261217-take.mp3").string();
    ASSERT_TRUE(fs::exists(tone));
    EXPECT_FALSE(fs::exists(m_records.File("20261217-take.mp3"))) << "moved, not copied";
    auto probe = media_test::Probe(tone, "a");
    EXPECT_EQ(probe["codec_name"], "mp3");
    EXPECT_EQ(probe["sample_rate"], "44100");
    EXPECT_NEAR(DecodedFrames(m_work, tone), 63L * kRate, kMp3Frame);
}

TEST_F(RingTone, WithoutMarksTheWholeRecordingAndAnExistingToneStays) {
    const std::wstring wave = Recording(20);
    EXPECT_EQ(Make(wave, 0), IDOK);
    const std::string tone = m_records.File("A-20261217-take.mp3");
    EXPECT_NEAR(DecodedFrames(m_work, tone), 20L * kRate, kMp3Frame);

    // A second tone of that letter and name leaves the first alone.
    const auto before = fs::last_write_time(tone);
    const uintmax_t size = fs::file_size(tone);
    EXPECT_EQ(Make(wave, 0), IDCANCEL);
    EXPECT_EQ(fs::file_size(tone), size);
    EXPECT_EQ(fs::last_write_time(tone), before);
}

TEST_F(RingTone, NoLetterOrNoRecordingMakesNothing) {
    const std::wstring wave = Recording(5);
    {
        // No letter chosen: the maker comes back and is closed by the member.
        CDlgMakeRing maker(nullptr, *m_uploads, [](kvwin::Wnd*) { return -1; });
        maker.SetWavePath(wave);
        recording_test::WhenOpen(maker, [&] {
            maker.OnButtonClick(104);
            EXPECT_TRUE(maker.IsWindowVisible());
            maker.OnButtonClick(105);
        });
        EXPECT_EQ(maker.DoModal(), IDCANCEL);
    }
    // A recording that does not load has no length: making does nothing.
    std::ofstream(m_records.File("broken.wav")) << "RIFF";
    {
        CDlgMakeRing maker(nullptr, *m_uploads, [](kvwin::Wnd*) { return 0; });
        maker.SetWavePath(karvo::Utf8ToWide(m_records.File("broken.wav")));
        recording_test::WhenOpen(maker, [&] {
            EXPECT_EQ(maker.Length(), 0);
            maker.OnButtonClick(104);
            maker.OnButtonClick(105);
        });
        EXPECT_EQ(maker.DoModal(), IDCANCEL);
    }
    for (const auto& entry : fs::directory_iterator(m_records.Path()))
        EXPECT_NE(entry.path().extension(), ".mp3") << entry.path();
}

}  // namespace
