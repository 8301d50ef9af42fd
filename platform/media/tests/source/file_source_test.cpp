/*
 * Checks the file source filter by playing generated clips into a recording sink and comparing
 * what arrives with what was written. Each video frame carries its own number as a barcode, so the
 * picture tells which frame came, apart from its time stamp. FilePlayback connects the source's
 * first pin to a sink and collects barcodes beside the sink's own sample records, so one index
 * serves both lists. The sound tests build the graph themselves and judge stream times and byte
 * counts. Results are read after completion has been signalled, since samples arrive while the
 * test thread waits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "graph/graph_fixture.h"
#include "source/clips.h"

using karvo::media::MediaType;
using karvo::media::NullRenderer;
using media_test::Clip;
using media_test::ClipSpec;
using media_test::Graph;
using media_test::Wide;

namespace {

// Reference times count 100 ns units, so ten million make a second and one 40 ms frame is 400000.
constexpr REFERENCE_TIME kSecond = 10000000;

// The caller owns the returned reference and must release it. A pin that does not exist comes back
// as null.
IPin* PinAt(IBaseFilter* filter, int index) {
    IPin* pin = nullptr;
    filter->GetPin(index, &pin);
    return pin;
}

std::wstring PinName(IPin* pin) {
    PIN_INFO info{};
    pin->QueryPinInfo(&info);
    // QueryPinInfo adds a reference to the owning filter, which must be given back or the filter
    // outlives its graph.
    if (info.pFilter) info.pFilter->Release();
    return info.achName;
}

// A file source in a graph with its video pin going to a recording sink.
struct FilePlayback {
    // Uses EXPECT because the ASSERT macros return from the function and cannot be used in a
    // constructor. When the file does not open, source and video stay null and the tests stop at
    // their own check of source.
    FilePlayback(const std::string& path, bool clocked) {
        EXPECT_EQ(graph.builder->AddSourceFilter(Wide(path).c_str(), L"VideoSrc", &source), S_OK);
        sink = NullRenderer::Create(clocked);
        graph.Add(sink, L"Video Renderer");
        if (!source) return;
        video = PinAt(source, 0);
        EXPECT_EQ(graph.builder->Connect(video, sink->InputPin()), S_OK);
        MediaType type;
        // The type is known only once the pins are connected. The callback takes its own copy,
        // which it needs to decode the picture.
        sink->InputPin()->ConnectionMediaType(&type);
        sink->SetSampleCallback([this, type](IMediaSample* sample) {
            // Samples arrive on the streaming thread while the test may be reading the list.
            std::lock_guard<std::mutex> lock(barcodeLock);
            barcodes.push_back(media_test::BarcodeOf(sample, type));
        });
    }
    ~FilePlayback() {
        // Stopping comes first because the callback writes to barcodes, and members are destroyed
        // in reverse order: the list and its lock go before the graph does.
        graph.StopWithin(20000);
        if (video) video->Release();
        if (source) source->Release();
        sink->Release();
    }
    // Returns a copy made under the lock, so a caller can walk it while frames still arrive.
    std::vector<int> Barcodes() {
        std::lock_guard<std::mutex> lock(barcodeLock);
        return barcodes;
    }
    // A failed ASSERT here leaves only this method, not the test that called it, so callers still
    // have to check what was recorded.
    void RunToCompletion() {
        ASSERT_EQ(graph.control->Run(), S_OK);
        long code = 0;
        ASSERT_EQ(graph.events->WaitForCompletion(30000, &code), S_OK);
        ASSERT_EQ(code, EC_COMPLETE);
    }

    Graph graph;
    IBaseFilter* source = nullptr;
    IPin* video = nullptr;
    NullRenderer* sink = nullptr;
    std::mutex barcodeLock;
    std::vector<int> barcodes;
};

}  // namespace

TEST(FileSource, OffersVideoFirstThenSoundAndPlaysEveryFrameInOrderWithStreamTimes) {
    ClipSpec spec;
    spec.audio = true;
    // An unclocked sink does not drop late frames, which is what lets the test demand all 125.
    FilePlayback playback(Clip(spec), false);
    ASSERT_NE(playback.source, nullptr);
    int count = 0;
    playback.source->GetPinCount(&count);
    ASSERT_EQ(count, 2);
    IPin* audio = PinAt(playback.source, 1);
    EXPECT_EQ(PinName(playback.video), L"Video");
    EXPECT_EQ(PinName(audio), L"Audio");
    MediaType type;
    ASSERT_EQ(playback.video->GetMediaType(0, &type), S_OK);
    auto layout = karvo::media::RgbLayoutOf(type);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->width, 320);
    EXPECT_EQ(layout->height, 240);
    EXPECT_EQ(layout->bytesPerPixel, 3);
    EXPECT_TRUE(layout->bottomUp);
    // The second type offered is the 32-bit layout, and asking for a third ends the list with a
    // success code, not a failure.
    ASSERT_EQ(playback.video->GetMediaType(1, &type), S_OK);
    EXPECT_EQ(karvo::media::RgbLayoutOf(type)->bytesPerPixel, 4);
    EXPECT_EQ(playback.video->GetMediaType(2, &type), MEDIA_S_NO_MORE_ITEMS);
    ASSERT_EQ(audio->GetMediaType(0, &type), S_OK);
    ASSERT_TRUE(type.WaveFormat());
    EXPECT_EQ(type.WaveFormat()->nChannels, 2);
    EXPECT_EQ(type.WaveFormat()->nSamplesPerSec, 44100u);
    EXPECT_EQ(type.WaveFormat()->wBitsPerSample, 16);
    audio->Release();

    LONGLONG duration = 0;
    ASSERT_EQ(playback.graph.seeking->GetDuration(&duration), S_OK);
    // 125 frames of 40 ms make 5 s. The tolerance of 50 ms is a little more than one frame.
    EXPECT_NEAR(static_cast<double>(duration), 5.0 * kSecond, 0.05 * kSecond);

    playback.RunToCompletion();
    std::vector<int> barcodes = playback.Barcodes();
    ASSERT_EQ(barcodes.size(), 125u);
    auto samples = playback.sink->Samples();
    for (size_t i = 0; i < barcodes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(barcodes[i], static_cast<int>(i));
        // Times follow from the frame number: frame 3 runs from 1200000 to 1600000, and each stop
        // is the next start.
        EXPECT_EQ(samples[i].start, static_cast<REFERENCE_TIME>(i) * 400000);
        EXPECT_EQ(samples[i].stop, static_cast<REFERENCE_TIME>(i + 1) * 400000);
        EXPECT_EQ(samples[i].discontinuity, i == 0);
    }
    EXPECT_TRUE(samples[0].syncPoint);    // key frames every 2 s
    // Two seconds at 40 ms a frame is 50 frames, so the second key frame is number 50.
    EXPECT_TRUE(samples[50].syncPoint);
    EXPECT_FALSE(samples[1].syncPoint);
    auto segments = playback.sink->Segments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].start, 0);
}

TEST(FileSource, ASeekToThreeSecondsLandsOnBarcode75AtStreamTimeZero) {
    struct Case {
        const char* name;
        bool running;
    };
    for (const Case& c : {Case{"before running", false}, Case{"while running", true}}) {
        SCOPED_TRACE(c.name);
        // The running case needs the clock: it paces the 5 s clip, so the seek arrives in the
        // middle of play. Unclocked, the clip could be over by then.
        FilePlayback playback(Clip(ClipSpec{}), c.running);
        ASSERT_NE(playback.source, nullptr);
        // 30000000 / 400000 = 75, so the target falls exactly on the start of frame 75.
        LONGLONG target = 3 * kSecond;
        if (c.running) {
            ASSERT_EQ(playback.graph.control->Run(), S_OK);
            ASSERT_TRUE(playback.sink->WaitForSamples(3, 10000));
        }
        ASSERT_EQ(playback.graph.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                                                       AM_SEEKING_NoPositioning),
                  S_OK);
        if (!c.running) {
            ASSERT_EQ(playback.graph.control->Run(), S_OK);
        }
        long code = 0;
        ASSERT_EQ(playback.graph.events->WaitForCompletion(30000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);

        auto segments = playback.sink->Segments();
        ASSERT_FALSE(segments.empty());
        // The last segment is the one the seek opened; in the running case an earlier one covers
        // the frames shown before it.
        const auto& segment = segments.back();
        EXPECT_EQ(segment.start, 3 * kSecond);
        auto samples = playback.sink->Samples();
        std::vector<int> barcodes = playback.Barcodes();
        ASSERT_GT(samples.size(), segment.samplesBefore);
        // Samples recorded before the segment are counted in samplesBefore, so this is the index
        // of the first one after the seek.
        const size_t first = segment.samplesBefore;
        EXPECT_EQ(barcodes[first], 75);
        // Stream time starts again at the seek: frame 75 is stamped 0, not 3 s.
        EXPECT_EQ(samples[first].start, 0);
        EXPECT_TRUE(samples[first].discontinuity);
        // A clocked renderer drops what comes late, by design; whatever it shows after
        // the seek is in order, from the file's frames at and after three seconds, each
        // at its own stream time.
        for (size_t i = first + 1; i < samples.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GT(barcodes[i], barcodes[i - 1]);
            EXPECT_LE(barcodes[i], 124);
            // Barcode 80, for example, must start at (80 - 75) * 400000 = 2000000, however many
            // frames were dropped before it.
            EXPECT_EQ(samples[i].start, static_cast<REFERENCE_TIME>(barcodes[i] - 75) * 400000);
        }
        if (!c.running) {
            EXPECT_EQ(samples.size() - first, 50u);   // 75 to 124: none lost after the seek
            EXPECT_EQ(barcodes.back(), 124);
        }
    }
}

TEST(FileSource, LoopsThreePassesFromBarcodeZeroWhenSeekingToZeroAtEachCompletion) {
    media_test::PostRecorder posts;
    ClipSpec spec;
    spec.frames = 12;   // 0.48 s
    FilePlayback playback(Clip(spec), true);
    ASSERT_NE(playback.source, nullptr);
    // The post only announces that something is waiting; the event itself is fetched from the
    // graph's queue below.
    playback.graph.events->SetNotifyWindow(0x5A, 5148, 0);
    ASSERT_EQ(playback.graph.control->Run(), S_OK);
    int completions = 0;
    while (completions < 3) {
        auto posted = posts.Next(10000);
        ASSERT_TRUE(posted) << "no event after " << completions << " passes";
        long code;
        LONG_PTR p1, p2;
        // Drains the queue after each post, as several events may be waiting. A timeout of 0 makes
        // GetEvent return at once when none is left.
        while (playback.graph.events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            // Parameters are freed for each event fetched, before the code is looked at, so that
            // skipped events do not leak theirs.
            playback.graph.events->FreeEventParams(code, p1, p2);
            if (code != EC_COMPLETE) continue;
            // Two seeks make three passes: the first and second completions go back to zero, the
            // third ends the loop. Run is not called again, so the seek alone must restart the
            // frames.
            if (++completions < 3) {
                LONGLONG zero = 0;
                playback.graph.seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
            }
        }
    }
    std::vector<int> barcodes = playback.Barcodes();
    // Each pass starts at barcode 0; a clocked sink may drop a late frame, never reorder.
    std::vector<std::vector<int>> passes;
    for (int index : barcodes) {
        // The check for an empty list gives a first barcode other than 0 a pass to go into, so the
        // front check below reports it. A later pass that lost its frame 0 would merge with the
        // one before and fail the count of three.
        if (index == 0 || passes.empty()) passes.emplace_back();
        passes.back().push_back(index);
    }
    ASSERT_EQ(passes.size(), 3u);
    for (const auto& pass : passes) {
        EXPECT_EQ(pass.front(), 0);
        EXPECT_LE(pass.back(), 11);   // the last frame too may come late and be dropped
        // Looks for a neighbouring pair that does not rise, such as 4, 4 or 5, 3; finding none
        // means strictly ascending order.
        EXPECT_TRUE(std::adjacent_find(pass.begin(), pass.end(), std::greater_equal<int>()) == pass.end());
    }
}

TEST(FileSource, SoundComesAsContinuousPcmFromTheStartAndFromASeek) {
    TempFolder folder;
    const std::string wav = folder.File("voice.wav");
    media_test::WriteWav(wav, 44100, 2, 3 * 44100);   // 3 s
    for (LONGLONG seekTo : {LONGLONG{0}, 2 * kSecond}) {
        SCOPED_TRACE(seekTo);
        Graph graph;
        IBaseFilter* source = nullptr;
        ASSERT_EQ(graph.builder->AddSourceFilter(Wide(wav).c_str(), L"AudioSrc", &source), S_OK);
        int count = 0;
        source->GetPinCount(&count);
        ASSERT_EQ(count, 1);
        IPin* audio = PinAt(source, 0);
        EXPECT_EQ(PinName(audio), L"Audio");
        NullRenderer* sink = NullRenderer::Create(false);
        graph.Add(sink, L"Sink");
        ASSERT_EQ(graph.builder->Connect(audio, sink->InputPin()), S_OK);
        // The seek is skipped for zero, so that case covers the start a graph has without being
        // positioned.
        if (seekTo > 0) {
            graph.seeking->SetPositions(&seekTo, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        }
        ASSERT_EQ(graph.control->Run(), S_OK);
        long code = 0;
        ASSERT_EQ(graph.events->WaitForCompletion(30000, &code), S_OK);
        auto samples = sink->Samples();
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples[0].start, 0);
        long bytes = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (i > 0) {
                // Each sample begins exactly where the last one stopped: one missing or repeated
                // stretch would break the chain.
                EXPECT_EQ(samples[i].start, samples[i - 1].stop);
            }
            bytes += samples[i].length;
        }
        // Four bytes a frame, two channels of 16 bits: 3 s give 529200 bytes, and the last second
        // after the seek gives 176400. The division loses nothing because both times are whole
        // seconds.
        const long expected = static_cast<long>((3 * kSecond - seekTo) / kSecond * 44100 * 4);
        EXPECT_EQ(bytes, expected);
        graph.StopWithin(10000);
        audio->Release();
        source->Release();
        sink->Release();
    }
}

TEST(FileSource, AFileWithNothingToRenderFailsToRenderAndAMissingFileIsNotFound) {
    TempFolder folder;
    const std::string wav = folder.File("mix.wav");
    media_test::WriteWav(wav, 22050, 1, 22050);
    Graph graph;
    // Sound is never rendered: all of it comes from the singing engine.
    EXPECT_EQ(graph.builder->RenderFile(Wide(wav).c_str(), nullptr), MEDIA_E_CANNOT_RENDER);
    IBaseFilter* source = nullptr;
    // Win32 error 2 is ERROR_FILE_NOT_FOUND, carried here as an HRESULT.
    EXPECT_EQ(graph.builder->AddSourceFilter(Wide(folder.File("missing.wmv")).c_str(), L"VideoSrc", &source),
              HRESULT_FROM_WIN32(2));
    EXPECT_EQ(source, nullptr);
    // A clip renders: its video pin, while its sound pin stays silent.
    ClipSpec spec;
    spec.audio = true;
    // This is a success code: the video plays although one stream was left unrendered.
    EXPECT_EQ(graph.builder->RenderFile(Wide(Clip(spec)).c_str(), nullptr), MEDIA_S_PARTIAL_RENDER);
}

TEST(FileSource, ASoundPinRefusesToPlayAFileRewrittenWithOtherSoundSinceItWasOpened) {
    TempFolder folder;
    karvo::media::testing::FixtureOptions options;
    options.source.width = 32;
    options.source.height = 32;
    options.source.frameCount = 10;
    options.source.audio = true;
    const std::string path = folder.File("clip.wmv");
    ASSERT_EQ(karvo::media::testing::WriteBarcodeWmv(path, options), S_OK);
    // Changing only the sound settings keeps the picture the same, so the difference in sound is
    // what the source has to notice.
    options.source.sampleRate = 8000;
    options.source.channels = 1;
    // Written beside the first file, which must stay intact until the source has opened it and its
    // sound pin is connected.
    const std::string other = folder.File("other.wmv");
    ASSERT_EQ(karvo::media::testing::WriteBarcodeWmv(other, options), S_OK);

    Graph graph;
    IBaseFilter* source = nullptr;
    ASSERT_EQ(graph.builder->AddSourceFilter(Wide(path).c_str(), L"Src", &source), S_OK);
    // Video comes first in a clip with both streams, so sound is pin 1.
    IPin* audio = PinAt(source, 1);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(PinName(audio), L"Audio");
    NullRenderer* sink = NullRenderer::Create(false);
    graph.Add(sink, L"Sink");
    ASSERT_EQ(graph.builder->Connect(audio, sink->InputPin()), S_OK);
    // The same file, rewritten in place: mono at 8 kHz where stereo at 44.1 kHz was announced.
    {
        // Truncating keeps the same path. The block closes the stream, so the new bytes are
        // written out before the graph runs.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << FileText(other);
    }
    // Sound in a layout the connection does not describe is never delivered.
    EXPECT_TRUE(FAILED(graph.control->Run()));
    EXPECT_TRUE(sink->Samples().empty());
    graph.StopWithin(10000);
    audio->Release();
    source->Release();
    sink->Release();
}
