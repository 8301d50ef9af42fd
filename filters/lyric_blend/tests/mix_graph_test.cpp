// The music-video mix's graph shape with the real LyricBlendFilter module: an audio and
// a video source added by file name, the lyric filter made by class id from the program
// folder and fed from a lyric file, and the WMV writer, run to completion. Without the
// module the video goes to the writer directly and the file is still made.
//
// The real runs read clips that the ffmpeg program made through the graph's file source
// and check the result with ffprobe. One run puts a stand-in opener in the file source's
// place: its barcode frames reach the lyric filter unspoilt by a first lossy coding, so
// every frame of the result is known by its number and order is checked exactly.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <chrono>

#include "graph/graph_hooks.h"
#include "karvo/filters/lyric_overlay.h"
#include "karvo/lyric/lyrics_data.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/testing/decoded_file.h"
#include "karvo/media/testing/synthetic_source.h"
#include "kvcom/co_create.h"
#include "lyric_builders.h"
#include "writer/ffprobe.h"
#include "writer/shipped_profiles.h"
#include "karvo/testing/temp_folder.h"

namespace {

using media_test::Seconds;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;

constexpr int kClipFrames = 60;   // 3 s at 20 frames a second
const CLSID kNoSuchFilter = kvcom::GuidLiteral("0BADF00D-0000-4000-8000-000000000001");

void UseStandInFileSource() {
    karvo::media::SetFileSourceOpener([](const wchar_t* path, IBaseFilter** filter) -> HRESULT {
        const std::wstring name(path);
        SyntheticOptions options;
        options.frameCount = kClipFrames;
        if (name.ends_with(L".wav")) {
            options.video = false;
            options.audio = true;
        } else if (!name.ends_with(L".wmv")) {
            return MEDIA_E_UNKNOWN_FILE_TYPE;
        }
        *filter = SyntheticSource::Create(options);
        return S_OK;
    });
}

IPin* FirstUnconnectedPin(IBaseFilter* filter, PIN_DIRECTION wanted) {
    int count = 0;
    filter->GetPinCount(&count);
    for (int i = 0; i < count; ++i) {
        IPin* pin = nullptr;
        if (filter->GetPin(i, &pin) != S_OK) continue;
        PIN_DIRECTION direction;
        pin->QueryDirection(&direction);
        IPin* other = nullptr;
        if (direction == wanted && pin->ConnectedTo(&other) != S_OK) return pin;
        kvcom::SafeRelease(other);
        pin->Release();
    }
    return nullptr;
}

// The first unconnected output of one filter to the first unconnected input of the
// other, through the graph's intelligent connect; the result is not looked at.
void ConnectFilters(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to) {
    IPin* output = FirstUnconnectedPin(from, PINDIR_OUTPUT);
    IPin* input = FirstUnconnectedPin(to, PINDIR_INPUT);
    if (output && input) graph->Connect(output, input);
    kvcom::SafeRelease(output);
    kvcom::SafeRelease(input);
}

// Hands the lyric file to the filter as the mix job does.
void SetupLyricFilter(IBaseFilter* filter, const std::wstring& lyricPath, const QImage& beat, const QFont& font) {
    ILyricOverlay2* overlay = nullptr;
    if (filter->QueryInterface(IID_ILyricOverlay2, reinterpret_cast<void**>(&overlay)) != S_OK) return;
    CLyricsData document;
    document.LoadFile(lyricPath);
    overlay->SetBeatImage(&beat);
    overlay->SetFont(&font);
    overlay->SetTitle(document.SongName.c_str(), document.SingerName.c_str());
    std::vector<ILyrics*> parts;
    document.GetLyricsList(parts);
    for (ILyrics* part : parts) overlay->AddLyrics(part);
    for (auto& [name, color] : document.Colors) overlay->SetLyricColor(name.c_str(), &color);
    overlay->Release();
}

// Pixels with a strong green in a rectangle of frame `index` of a video, decoded by the
// ffmpeg program: the titles are white over pictures without green.
int CountGreenPixels(const std::string& path, int index, const QRect& area) {
    const auto rgb = media_test::RunTool({"ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!rgb || rgb->size() != 640u * 480 * 3) return -1;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += static_cast<uint8_t>((*rgb)[(static_cast<size_t>(y) * 640 + x) * 3 + 1]) > 160;
    return count;
}

struct MixResult {
    HRESULT built = E_FAIL;
    bool throughLyricFilter = false;
    long completion = 0;
    int progress = 0;
    LONGLONG duration = 0;
};

MixResult Mix(const TempFolder& folder, const CLSID& lyricFilterClass) {
    MixResult result;
    const std::string output = folder.File("takeEnd.wmv");
    IGraphBuilder* graph = nullptr;
    IBaseFilter* writer = nullptr;
    IFileSinkFilter* sink = nullptr;
    IConfigAsfWriter* config = nullptr;
    IWMProfile* profile = nullptr;
    IBaseFilter* audio = nullptr;
    IBaseFilter* video = nullptr;
    IBaseFilter* lyrics = nullptr;
    IMediaSeeking* seeking = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    const QImage beat = QImage(80, 20, QImage::Format_ARGB32_Premultiplied);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(30);

    [&] {
        if (FAILED(result.built = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                                   reinterpret_cast<void**>(&graph))))
            return;
        if (FAILED(result.built = CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                                   reinterpret_cast<void**>(&writer))))
            return;
        writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
        const std::wstring wideOutput = QString::fromStdString(output).toStdWString();
        if (FAILED(result.built = sink->SetFileName(wideOutput.c_str(), nullptr))) return;
        if (FAILED(result.built = graph->AddFilter(writer, L"Mux"))) return;
        if (writer->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void**>(&config)) != S_OK) return;
        profile = media_test::ShippedProfile("album_1_chs_VGA.prx");
        if (!profile || FAILED(result.built = config->ConfigureFilterUsingProfile(profile))) return;
        const std::wstring audioPath = QString::fromStdString(folder.File("take.wav")).toStdWString();
        if (FAILED(result.built = graph->AddSourceFilter(audioPath.c_str(), L"AudioSrc", &audio))) return;
        ConnectFilters(graph, audio, writer);
        if (writer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)) == S_OK)
            seeking->GetDuration(&result.duration);
        const std::wstring videoPath = QString::fromStdString(folder.File("take.wmv")).toStdWString();
        if (FAILED(result.built = graph->AddSourceFilter(videoPath.c_str(), L"VideoSrc", &video))) return;
        if (SUCCEEDED(CoCreateInstance(lyricFilterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       reinterpret_cast<void**>(&lyrics))) &&
            SUCCEEDED(graph->AddFilter(lyrics, L"Lyric Filter"))) {
            SetupLyricFilter(lyrics, QString::fromStdString(folder.File("take.lyr")).toStdWString(), beat, font);
            ConnectFilters(graph, video, lyrics);
            ConnectFilters(graph, lyrics, writer);
            IPin* loose[2] = {FirstUnconnectedPin(lyrics, PINDIR_INPUT), FirstUnconnectedPin(lyrics, PINDIR_OUTPUT)};
            result.throughLyricFilter = !loose[0] && !loose[1];
            for (IPin* pin : loose) kvcom::SafeRelease(pin);
        } else {
            ConnectFilters(graph, video, writer);
        }
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        control->Run();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            long code = 0;
            events->WaitForCompletion(500, &code);
            LONGLONG position = 0;
            if (seeking && result.duration > 0 && SUCCEEDED(seeking->GetCurrentPosition(&position)))
                result.progress = std::max(result.progress, static_cast<int>(position * 100.0 / result.duration));
            // The mix also leaves on an abort, which would otherwise keep it here for ever. A
            // position past the sound's length is no end: a clip whose picture starts late
            // runs on after it, and the completion that follows is what the test checks.
            if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) {
                result.completion = code;
                break;
            }
        }
        control->Stop();
        if (result.completion == EC_COMPLETE) result.progress = 100;
    }();

    for (IUnknown* object : std::initializer_list<IUnknown*>{events, control, seeking, lyrics, video, audio, profile, config,
                                                             sink, writer, graph})
        if (object) object->Release();
    return result;
}

class MixGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        karvo::media::RegisterMediaClasses();
        CLyricsData document;
        document.SongName = L"测试歌曲";
        document.SingerName = L"歌手";
        document.Parts.push_back(lyric_test::MakePart(
            L"Mail", {lyric_test::MakeLine(0, 3000 * 1024, {{0, 1500 * 1024, L"一二"}, {1500 * 1024, 3000 * 1024, L"三四"}})}));
        ASSERT_TRUE(document.SaveFile(QString::fromStdString(m_folder.File("take.lyr")).toStdWString()));
    }

    TempFolder m_folder;
};

// The stand-in's barcode frames, lossless up to the writer, come out numbered in order.
class StandInMixGraphTest : public MixGraphTest {
protected:
    void SetUp() override {
        MixGraphTest::SetUp();
        UseStandInFileSource();
    }
    void TearDown() override { karvo::media::SetFileSourceOpener(nullptr); }
};

TEST_F(StandInMixGraphTest, EveryFrameReachesTheFileInOrderThroughTheLyricFilterModule) {
    const MixResult result = Mix(m_folder, CLSID_LyricBlendFilter);
    EXPECT_TRUE(SUCCEEDED(result.built)) << std::hex << result.built;
    EXPECT_EQ(result.completion, EC_COMPLETE);
    EXPECT_EQ(result.progress, 100);
    EXPECT_EQ(result.duration, 30000000);
    EXPECT_TRUE(result.throughLyricFilter);
    const auto file = karvo::media::testing::DecodeWmv(m_folder.File("takeEnd.wmv"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->videoCodec, "wmv2");
    EXPECT_EQ(file->audioCodec, "wmav2");
    EXPECT_EQ(file->width, 640);
    EXPECT_EQ(file->height, 480);
    ASSERT_EQ(file->frames.size(), static_cast<size_t>(kClipFrames));
    for (size_t i = 0; i < file->frames.size(); ++i) EXPECT_EQ(file->frames[i].barcode, static_cast<int>(i)) << i;
    EXPECT_GT(CountGreenPixels(m_folder.File("takeEnd.wmv"), 10, QRect(0, 200, 640, 80)), 100) << "no title drawn";
}

// A 3 s clip with sound and a 3 s WAV made by the ffmpeg program: a moving test picture
// with its green taken out, so that only the title is strongly green.
void MakeClips(const TempFolder& folder, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_TRUE(media_test::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=" + size + ":rate=20:duration=3,colorchannelmixer=gr=0:gg=0:gb=0",
                                     "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=3", "-c:v", "wmv2",
                                     "-b:v", "1M", "-c:a", "wmav2", "-ac", "2", "-f", "asf", folder.File("take.wmv")}))
        << "ffmpeg made no video";
    ASSERT_TRUE(media_test::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "2", "-c:a", "pcm_s16le",
                                     folder.File("take.wav")}))
        << "ffmpeg made no sound";
}

TEST_F(MixGraphTest, AClipMadeByFfmpegIsReadByTheFileSourceAndMixedWithOrWithoutTheLyricFilterModule) {
    struct Case {
        const char* name;
        int width;
        int height;
        bool lyricModule;
    };
    const Case cases[] = {
        {"640 x 480 through the module", 640, 480, true},
        {"640 x 480 without the module", 640, 480, false},
        {"854 x 480 through the module, scaled by the writer", 854, 480, true},
    };
    int clipWidth = 0;
    double clipVideoStart = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.width != clipWidth) {
            MakeClips(m_folder, c.width, c.height);
            clipWidth = c.width;
            clipVideoStart = Seconds(media_test::Probe(m_folder.File("take.wmv"), "v"), "start_time");
            ASSERT_GE(clipVideoStart, 0.0);
        }
        const MixResult result = Mix(m_folder, c.lyricModule ? CLSID_LyricBlendFilter : kNoSuchFilter);
        EXPECT_TRUE(SUCCEEDED(result.built)) << std::hex << result.built;
        EXPECT_EQ(result.completion, EC_COMPLETE);
        EXPECT_EQ(result.progress, 100);
        EXPECT_EQ(result.duration, 30000000) << "the WAV's length";
        EXPECT_EQ(result.throughLyricFilter, c.lyricModule);

        const std::string output = m_folder.File("takeEnd.wmv");
        auto video = media_test::Probe(output, "v");
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["width"], "640");
        EXPECT_EQ(video["height"], "480");
        EXPECT_EQ(video["nb_read_frames"], std::to_string(kClipFrames));
        // The clip's video starts where ffmpeg put it, behind its own sound's priming
        // (46 ms), and stays there, on the writer's frame grid; the sound starts at 0.
        EXPECT_NEAR(Seconds(video, "start_time"), clipVideoStart, 0.025);
        auto audio = media_test::Probe(output, "a");
        EXPECT_EQ(audio["codec_name"], "wmav2");
        EXPECT_EQ(audio["sample_rate"], "44100");
        EXPECT_EQ(audio["channels"], "2");
        EXPECT_NEAR(Seconds(audio, "start_time"), 0.0, 0.047);

        const int green = CountGreenPixels(output, 10, QRect(0, 200, 640, 80));
        if (c.lyricModule) {
            EXPECT_GT(green, 100) << "no title drawn";
        } else {
            EXPECT_EQ(green, 0);
        }
    }
}

}  // namespace
