// The recording preview on the real graph host with the real lyric blend module: the
// lyrics land only in the filter's title, beat and row bands, the video plays once and
// stops, a preview without the module shows the clip itself, and the audition may destroy
// the window under a running graph before it deletes the dialog.
#include <gtest/gtest.h>

#include <map>

#include "karvo/media/null_renderer.h"
#include "graph_parts.h"
#include "karvo/lyric/lyrics_data.h"
#include "kvgdi/font.h"
#include "singing/media_play_dlg.h"
#include "source/clips.h"
#include "support/process_threads.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_names.h"
#include "video/video_fixture.h"

namespace {

using namespace singing_test;

constexpr const wchar_t* kPreviewFont = L"微软雅黑";
constexpr int kBeatPictureHeight = 20;

media_test::ClipSpec PreviewClip() {
    media_test::ClipSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.frameDuration = 500000;
    spec.frames = 20;   // 1 s
    return spec;
}

// Every frame of the clip as its file source decodes it, upright, by barcode.
std::map<int, QImage> ClipFrames(const std::string& path) {
    std::map<int, QImage> frames;
    IGraphBuilder* graph = nullptr;
    EXPECT_EQ(karvo::media::CreateFilterGraph(nullptr, IID_IGraphBuilder, reinterpret_cast<void**>(&graph)), S_OK);
    IBaseFilter* source = nullptr;
    EXPECT_EQ(graph->AddSourceFilter(karvo::Utf8ToWide(path).c_str(), L"Clip", &source), S_OK);
    karvo::media::NullRenderer* sink = karvo::media::NullRenderer::Create(false);
    graph->AddFilter(sink, L"Sink");
    sink->SetSampleCallback([&](IMediaSample* sample) {
        uint8_t* bits = nullptr;
        sample->GetPointer(&bits);
        karvo::media::RgbLayout layout{640, 480, 3, 1920, true, 1920u * 480u};
        const auto frame = karvo::media::FrameView::Of(bits, static_cast<size_t>(sample->GetSize()), layout);
        if (!frame) return;
        QImage upright(640, 480, QImage::Format_BGR888);
        for (int y = 0; y < 480; ++y) std::memcpy(upright.scanLine(y), frame->Row(y), 1920);
        const auto barcode = karvo::media::testing::ReadBarcode(*frame);
        if (barcode) frames[*barcode] = upright.convertToFormat(QImage::Format_RGB32);
    });
    IPin* output = singing::OutputPinAt(source, 0);
    IPin* input = nullptr;
    sink->GetPin(0, &input);
    EXPECT_EQ(graph->Connect(output, input), S_OK);
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    control->Run();
    long code = 0;
    EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    control->Stop();
    for (IUnknown* item : std::initializer_list<IUnknown*>{events, control, input, output, sink, source, graph}) item->Release();
    return frames;
}

// The lyric file of a recording: a title, a beat mark of four and a line in each row, all
// showing through the clip.
std::wstring WriteLyricFile(const TempFolder& folder) {
    CLyricsData document;
    document.SongName = L"Song";
    document.SingerName = L"Singer";
    CLyrics part;
    part.ColorType = L"Mail";
    part.Channels.resize(2);
    for (int row = 0; row < 2; ++row) {
        CLyricTrack line;
        line.Txt = row == 0 ? L"Upper" : L"Lower";
        line.TmEnd = 60000 * 1024;
        line.ScanTracks.emplace_back(50000 * 1024, 51000 * 1024, line.Txt);
        part.Channels[static_cast<size_t>(row)].Tracks.push_back(line);
    }
    part.PlayCounts = {CPlayCount(0, 0, 4), CPlayCount(0, 60000 * 1024, 0)};
    document.Parts.push_back(part);
    const std::wstring path = karvo::Utf8ToWide(folder.File("take.lyr"));
    EXPECT_TRUE(document.SaveFile(path));
    return path;
}

// The preview as the audition makes it: over its preview area, the video at its own size.
std::unique_ptr<CMediaPlayDlg> OpenPreview(const std::wstring& lyricFile, const std::string& clip) {
    auto preview = std::make_unique<CMediaPlayDlg>(nullptr, kPreviewFont);
    preview->SetLyricFile(lyricFile);
    EXPECT_TRUE(preview->Create(CMediaPlayDlg::IDD, nullptr));
    preview->ShowWindow(SW_HIDE);
    preview->MoveWindow(0, 0, 640, 480, FALSE);
    preview->PlayFile(karvo::Utf8ToWide(clip));
    return preview;
}

// Rows of the picture where it differs from the clip's frame.
std::vector<int> RowsThatDiffer(const QImage& shown, const QImage& clip) {
    std::vector<int> rows;
    for (int y = 0; y < clip.height(); ++y)
        if (std::memcmp(shown.constScanLine(y), clip.constScanLine(y), static_cast<size_t>(clip.bytesPerLine())) != 0)
            rows.push_back(y);
    return rows;
}

class MediaPreview : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMediaForTests();
        QImage beats(80, kBeatPictureHeight, QImage::Format_ARGB32_Premultiplied);
        beats.fill(0xFF00C000);
        CImageResManager::GetInstance()->SetImage(uikit::kPictureSmallBigBeatBat, std::make_unique<kvgdi::Bitmap>(beats));
        m_clip = media_test::Clip(PreviewClip());
    }
    TempFolder m_folder;
    std::string m_clip;
};

TEST_F(MediaPreview, DrawsTheLyricsOnlyInTheFiltersBandsAndStopsAfterOnePass) {
    const std::map<int, QImage> clipFrames = ClipFrames(m_clip);
    ASSERT_EQ(clipFrames.size(), 20u);
    PictureLog pictures;
    ComponentList components;
    std::unique_ptr<CMediaPlayDlg> preview = OpenPreview(WriteLyricFile(m_folder), m_clip);
    ASSERT_NE(preview->m_pMediaControl, nullptr);
    ASSERT_NE(preview->m_pMediaSeeking, nullptr);
    ASSERT_EQ(preview->m_pMediaControl->Run(), S_OK);
    preview->ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(kvwin::test::PumpUntil([&] {
        const std::vector<int> codes = pictures.Barcodes();
        return !codes.empty() && codes.back() >= 15;
    }, 10000));
    kvwin::test::PumpFor(1200);   // well past the end: nothing more comes

    // The filter's bands for a 640 x 480 frame and the preview's 30-pixel font.
    const kvgdi::Font font(kPreviewFont, 30.0f, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    const int rowHeight = static_cast<int>(font.GetHeight(96.0f) * 1.2f);
    const int titleTop = 240 - rowHeight, titleBottom = 240 + rowHeight;
    const int lyricsTop = 480 - 2 * rowHeight - kBeatPictureHeight;
    int last = -1;
    bool titleInk = false, rowInk = false;
    for (const ShownPicture& shown : pictures.Pictures()) {
        ASSERT_GE(shown.barcode, last) << "the preview did not stop at its end";
        last = shown.barcode;
        for (int y : RowsThatDiffer(shown.image, clipFrames.at(shown.barcode))) {
            const bool inTitle = y >= titleTop && y < titleBottom;
            const bool inLyrics = y >= lyricsTop;
            ASSERT_TRUE(inTitle || inLyrics) << "frame " << shown.barcode << " has lyric ink in row " << y;
            titleInk |= inTitle;
            rowInk |= y >= 480 - 2 * rowHeight;
        }
    }
    EXPECT_TRUE(titleInk);
    EXPECT_TRUE(rowInk);
}

TEST_F(MediaPreview, WithoutTheLyricModuleShowsTheClipsOwnFrames) {
    const std::map<int, QImage> clipFrames = ClipFrames(m_clip);
    PictureLog pictures;
    ComponentList components(false, true);
    std::unique_ptr<CMediaPlayDlg> preview = OpenPreview(WriteLyricFile(m_folder), m_clip);
    ASSERT_EQ(preview->m_pMediaControl->Run(), S_OK);
    EXPECT_TRUE(pictures.WaitFor(10));
    for (const ShownPicture& shown : pictures.Pictures()) {
        ASSERT_EQ(clipFrames.count(shown.barcode), 1u);
        EXPECT_TRUE(RowsThatDiffer(shown.image, clipFrames.at(shown.barcode)).empty()) << "frame " << shown.barcode;
    }
}

TEST_F(MediaPreview, ReplacesARunningGraphAndOutlivesItsWindowDestroyedMidPlay) {
    ComponentList components;
    const int idle = ThreadsOfProcess();
    std::unique_ptr<CMediaPlayDlg> preview = OpenPreview(WriteLyricFile(m_folder), m_clip);
    ASSERT_EQ(preview->m_pMediaControl->Run(), S_OK);
    preview->ShowWindow(SW_SHOWNA);
    kvwin::test::PumpFor(200);
    EXPECT_GT(ThreadsOfProcess(), idle);
    // A second file stops and releases the first graph before its own is built.
    preview->PlayFile(karvo::Utf8ToWide(m_clip));
    EXPECT_TRUE(ThreadsBecome(idle, [] { kvwin::test::PumpFor(5); }));
    // The audition closes: the window goes while the graph runs, then the object.
    ASSERT_EQ(preview->m_pMediaControl->Run(), S_OK);
    kvwin::test::PumpFor(200);
    preview->DestroyWindow();
    kvwin::test::PumpFor(100);
    preview.reset();
    EXPECT_TRUE(ThreadsBecome(idle, [] { kvwin::test::PumpFor(5); }));
}

TEST_F(MediaPreview, HandsTheLyricsOnlyToALyricOverlay) {
    ComponentList components;
    CMediaPlayDlg preview(nullptr, kPreviewFont);
    IBaseFilter* converter = singing::CreateBuiltinFilter(CLSID_Colour);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(preview.SetupLyricFilter(converter), S_FALSE);
    converter->Release();
    IBaseFilter* lyrics = nullptr;
    ASSERT_EQ(COcxManager::GetInstance()->CreateInstance(CLSID_LyricBlendFilter, IID_IBaseFilter,
                                                         reinterpret_cast<void**>(&lyrics)),
              S_OK);
    EXPECT_EQ(preview.SetupLyricFilter(lyrics), S_OK);   // no lyric file: an empty document
    lyrics->Release();
}

}  // namespace
