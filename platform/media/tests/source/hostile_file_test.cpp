// Files that are not what they claim: each gives a clean failure (or plays what is
// there), never a crash, a hang or a connection to anywhere.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>

#include "graph/graph_fixture.h"
#include "karvo/testing/run_process.h"
#include "source/clips.h"

using media_test::Clip;
using media_test::ClipSpec;
using media_test::Graph;
using media_test::Wide;

namespace {

// Writes by length in binary mode, so zero bytes and line ends reach the file unchanged.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A loopback listener that counts whether anything connected to it.
class Listener {
public:
    Listener() {
        // Non-blocking, so that asking for a connection when there is none returns at once instead
        // of waiting.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // From here the system completes connections by itself and queues them, so one made during
        // the test can still be found afterwards.
        listen(m_fd, 8);
        socklen_t length = sizeof(address);
        // The address was bound with port 0, which lets the system choose a free port; this reads
        // back which one it chose.
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_fd); }
    int Port() const { return m_port; }
    // Takes one waiting connection off the queue and closes it, so a second call would report only
    // another one.
    bool SomeoneConnected() const {
        int peer = accept(m_fd, nullptr, nullptr);
        if (peer < 0) return false;
        close(peer);
        return true;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// The 320 x 240 clip with every width and height pair in its headers replaced.
std::string WithPictureSize(std::string bytes, int32_t width, int32_t height) {
    // Matched as eight bytes, width then height, each a 32-bit integer in the machine's own byte
    // order.
    const int32_t size[2] = {320, 240};
    const int32_t patched[2] = {width, height};
    const std::string from(reinterpret_cast<const char*>(size), sizeof(size));
    const std::string to(reinterpret_cast<const char*>(patched), sizeof(patched));
    size_t replaced = 0;
    // The replacement has the same length, so later offsets in the file do not move, and the
    // search goes on after it.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
        bytes.replace(at, to.size(), to);
        ++replaced;
    }
    // An empty result says the pattern was not found. The caller treats that as a fixture that was
    // not made, so an unchanged clip is not tested by mistake.
    return replaced > 0 ? bytes : std::string();
}

// Adds the file as a source within a time limit: S_OK or the failure.
HRESULT AddWithin(Graph& graph, const std::string& path, IBaseFilter** source) {
    // Opens on another thread so that a stuck open can be reported. The task uses the graph, path
    // and source by reference, so this function must not return before it ends.
    auto added = std::async(std::launch::async, [&] { return graph.builder->AddSourceFilter(Wide(path).c_str(), L"VideoSrc", source); });
    if (added.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "opening " << path << " hung";
        // The time limit only records the failure; the wait is still needed because the task holds
        // references to the caller's objects.
        added.wait();
    }
    return added.get();
}

// Plays the file's video to its end into a sink, handing each sample with the
// connection's type to onSample (on the streaming thread).
void PlayVideoToEnd(const std::string& path,
                    const std::function<void(IMediaSample*, const karvo::media::MediaType&)>& onSample) {
    Graph graph;
    IBaseFilter* source = nullptr;
    // Returns from this helper only. The caller sees no samples and has to check for that itself.
    ASSERT_EQ(AddWithin(graph, path, &source), S_OK);
    auto* sink = karvo::media::NullRenderer::Create(false);
    graph.Add(sink, L"Sink");
    IPin* video = nullptr;
    source->GetPin(0, &video);
    karvo::media::MediaType type;
    // A branch and not an ASSERT, so the references below are released when the connection fails
    // too.
    if (graph.builder->Connect(video, sink->InputPin()) == S_OK) {
        sink->InputPin()->ConnectionMediaType(&type);
        // Captures type and onSample by reference. Both outlive the streaming, because the graph
        // is stopped before this function returns.
        sink->SetSampleCallback([&](IMediaSample* sample) { onSample(sample, type); });
        long code = 0;
        EXPECT_EQ(graph.control->Run(), S_OK);
        EXPECT_EQ(graph.events->WaitForCompletion(30000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        graph.StopWithin(10000);
    } else {
        ADD_FAILURE() << "the video pin does not connect";
    }
    video->Release();
    source->Release();
    sink->Release();
}

}  // namespace

TEST(HostileFile, RefusesWhatIsNotAMediaFileOfAnAllowedKindWithoutTouchingTheNetwork) {
    TempFolder folder;
    Listener listener;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/clip.wmv";
    const std::string clip = FileText(Clip(ClipSpec{}));
    std::string random(64 * 1024, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 generator(17);
    for (char& byte : random) byte = static_cast<char>(generator());

    struct Case {
        const char* name;
        std::string bytes;
    };
    // The playlist, concat and reference texts name the listener's address, so following one would
    // leave a connection to be found. The others are empty, random, cut short or a real clip with
    // an impossible picture size.
    const Case cases[] = {
        {"empty.wmv", ""},
        {"random.wmv", random},
        {"header cut.wmv", clip.substr(0, 300)},
        {"huge picture.wmv", WithPictureSize(clip, 60000, 60000)},
        {"zero picture.wmv", WithPictureSize(clip, 0, 240)},
        {"playlist.wmv", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + url + "\n#EXT-X-ENDLIST\n"},
        {"concat.wmv", "ffconcat version 1.0\nfile '" + url + "'\n"},
        {"session.wmv", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=video " +
                            std::to_string(listener.Port()) + " RTP/AVP 96\n"},
        {"reference.asx", "<asx version=\"3.0\"><entry><ref href=\"" + url + "\"/></entry></asx>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first case may be empty; in another, emptiness means the clip held no size to
        // replace.
        ASSERT_FALSE(c.bytes.empty() && std::string(c.name) != "empty.wmv") << "fixture not made";
        const std::string path = folder.File(c.name);
        WriteAll(path, c.bytes);
        Graph graph;
        IBaseFilter* source = nullptr;
        EXPECT_EQ(AddWithin(graph, path, &source), MEDIA_E_UNKNOWN_FILE_TYPE);
        EXPECT_EQ(source, nullptr);
        // RenderFile is a second way to open the same file and must refuse it with the same code.
        EXPECT_EQ(graph.builder->RenderFile(Wide(path).c_str(), nullptr), MEDIA_E_UNKNOWN_FILE_TYPE);
    }
    // One check after the loop is enough, since a connection made by an earlier case would still
    // be queued.
    EXPECT_FALSE(listener.SomeoneConnected());

    // Neither a folder nor a pipe without a writer is a file, and neither holds the open.
    const std::string pipe = folder.File("pipe.wmv");
    // Opening a pipe for reading normally blocks until a writer appears, and here none ever does.
    // The time limit in AddWithin turns such a wait into a failure.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("folder.wmv"));
    for (const std::string& path : {pipe, folder.File("folder.wmv")}) {
        Graph graph;
        IBaseFilter* source = nullptr;
        EXPECT_EQ(AddWithin(graph, path, &source), MEDIA_E_UNKNOWN_FILE_TYPE) << path;
    }
}

TEST(HostileFile, ACutFilePlaysWhatItHoldsAndANameIsNeverAUrl) {
    TempFolder folder;
    const std::string clip = FileText(Clip(ClipSpec{}));
    // With this folder the path contains "http:/clip.wmv", which looks like a URL but names a real
    // file.
    std::filesystem::create_directory(folder.File("http:"));
    struct Case {
        const char* name;
        std::string bytes;
        bool whole;
    };
    const Case cases[] = {
        {"half.wmv", clip.substr(0, clip.size() / 2), false},
        {"http:/clip.wmv", clip, true},   // a file in a folder named "http:"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        WriteAll(path, c.bytes);
        std::mutex lock;
        std::vector<int> barcodes;
        PlayVideoToEnd(path, [&](IMediaSample* sample, const karvo::media::MediaType& type) {
            // The callback runs on the streaming thread, so the list is guarded here and again
            // when the test reads it.
            std::lock_guard<std::mutex> guard(lock);
            barcodes.push_back(media_test::BarcodeOf(sample, type));
        });
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_FALSE(barcodes.empty());
        EXPECT_EQ(barcodes.front(), 0);
        // Repeats would pass this check, but a frame out of order would not. For the whole clip
        // the count of 125 is checked as well.
        EXPECT_TRUE(std::is_sorted(barcodes.begin(), barcodes.end()));
        if (c.whole) {
            EXPECT_EQ(barcodes.size(), 125u);
        } else {
            // Half the bytes need not be half the frames, so the bounds are loose: well past the
            // first second, but short of the full clip.
            EXPECT_GT(barcodes.size(), 30u);
            EXPECT_LT(barcodes.size(), 125u);
        }
    }
}

TEST(HostileFile, AFrameStampedPastAnyLengthFollowsTheFrameBeforeIt) {
    TempFolder folder;
    const std::string path = folder.File("far.mkv");
    // Two seconds from 1 s on, the last frame stamped thirty thousand years out: past
    // what 100 ns units can hold.
    const auto made = karvo::testing::RunProcess(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:d=2", "-c:v", "mpeg4",
         "-output_ts_offset", "1", "-bsf:v", "setts=ts=if(eq(N\\,49)\\,1000000000000000\\,TS)", path},
        std::chrono::seconds(60));
    // Needs an ffmpeg program on the machine; without one the test fails here and is not skipped.
    ASSERT_TRUE(made && made->exitCode == 0) << "ffmpeg could not make the fixture";
    std::mutex lock;
    std::vector<REFERENCE_TIME> starts;
    PlayVideoToEnd(path, [&](IMediaSample* sample, const karvo::media::MediaType&) {
        REFERENCE_TIME start = 0, stop = 0;
        sample->GetTime(&start, &stop);
        std::lock_guard<std::mutex> guard(lock);
        starts.push_back(start);
    });
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(starts.size(), 50u);
    // A stamp that wrapped round to a negative time would break this order.
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    ASSERT_FALSE(starts.empty());
    // Holds only if time is counted from the file's first frame: the last of 50 frames then
    // belongs at 49 * 400000 = 19600000. With the 1 s offset left in, frame 26 would already start
    // past the limit.
    EXPECT_LE(starts.back(), 20000000);   // where the frame before it ended: 2 s
}
