/*
 * Checks the graph manager and its helpers one call at a time, without playing anything: which
 * interfaces a manager answers to, how pins are found, connected and taken apart, and how a
 * profile file loads or fails. Object lifetime is checked by comparing the module's object count
 * before the manager is made with the count after its last release. The connection test builds a
 * small tee graph step by step, and its later calls depend on the connections the earlier ones
 * left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "graph/graph_fixture.h"
#include "host/player_steps.h"
#include "karvo/media/wm_profile.h"
#include "karvo/text_codec.h"
#include "kvcom/co_create.h"
#include "karvo/testing/temp_folder.h"

using karvo::media::NullRenderer;
using karvo::media::testing::SyntheticSource;
using media_test::PlayerSettings;

namespace {

// Counts the pins of both directions, so on the tee the outputs have indexes 1 and 2. The caller
// releases the pin.
IPin* NthPin(IBaseFilter* filter, int index) {
    IPin* pin = nullptr;
    filter->GetPin(index, &pin);
    return pin;
}

}  // namespace

TEST(GraphHost, AManagerLivesByTheReferenceItsCallerTakesAndAnswersAsAGraph) {
    PlayerSettings settings;
    EXPECT_EQ(std::wstring(CRenderSets::GetTypeName()), L"CRenderSets");
    EXPECT_EQ(settings.map.size(), 4u);
    EXPECT_EQ(settings.render.SaveToREG(L"Settings"), 0);

    const ULONG before = kvcom::ModuleObjectCount();
    auto* manager = new CFGManagerCapture(L"CFGManagerCapture", nullptr, settings.map, 0x42);
    IGraphBuilder2* graph = nullptr;
    // This QueryInterface takes the first reference, and the test doesn't release manager itself.
    // The Release of graph at the end therefore returns 0 and destroys it.
    ASSERT_EQ(manager->QueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(&graph)), S_OK);
    EXPECT_EQ(manager->Name(), L"CFGManagerCapture");
    for (const IID* iid : {&IID_IGraphBuilder, &IID_IMediaControl, &IID_IMediaEventEx, &IID_IMediaSeeking}) {
        IUnknown* other = nullptr;
        ASSERT_EQ(graph->QueryInterface(*iid, reinterpret_cast<void**>(&other)), S_OK);
        other->Release();
    }
    // No presenter exists: the out pointer stays empty, as the player expects.
    IVideoPresenter* presenter = nullptr;
    EXPECT_EQ(graph->FindGraphInterface(IID_IVideoPresenter, reinterpret_cast<void**>(&presenter), 1), E_NOINTERFACE);
    EXPECT_EQ(presenter, nullptr);
    // Nothing rendered yet: no video window.
    IVideoWindow* window = nullptr;
    EXPECT_EQ(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)), E_NOINTERFACE);
    // Filters joined to the graph report to it through the manager.
    SyntheticSource* source = SyntheticSource::Create(media_test::SmallVideo(2));
    ASSERT_EQ(graph->AddFilter(source, L"ImagesSource"), S_OK);
    EXPECT_EQ(graph->PrepareSourceFilter(source), S_OK);
    // From here the graph alone keeps the source alive, so the object count can fall back to its
    // starting value only if the manager lets its filters go.
    source->Release();
    EXPECT_GT(kvcom::ModuleObjectCount(), before);
    EXPECT_EQ(graph->Release(), 0u);
    EXPECT_EQ(kvcom::ModuleObjectCount(), before);
}

TEST(GraphHost, ConnectsPinsToFiltersByTheFirstFreeInputAndRemovesWhatLiesDownstream) {
    PlayerSettings settings;
    auto* manager = new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, settings.map, 0);
    media_test::PlayerGraph host(manager);
    IGraphBuilder2* graph = host.graph;
    SyntheticSource* source = SyntheticSource::Create(media_test::SmallVideo(2));
    IBaseFilter* tee = nullptr;
    karvo::media::RegisterMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_SmartTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&tee)), S_OK);
    NullRenderer* capture = NullRenderer::Create(false);
    NullRenderer* preview = NullRenderer::Create(false);
    graph->AddFilter(source, L"ImagesSource");
    graph->AddFilter(tee, L"SmartTee");
    graph->AddFilter(capture, L"Mux");
    graph->AddFilter(preview, L"Preview");

    IPin* output = ShowUtil::GetFirstPin(source, PINDIR_OUTPUT);
    ASSERT_EQ(output, source->VideoPin());
    EXPECT_EQ(ShowUtil::GetFirstPin(source, PINDIR_INPUT), nullptr);
    EXPECT_EQ(graph->IsPinDirection(output, PINDIR_OUTPUT), S_OK);
    EXPECT_EQ(graph->IsPinDirection(output, PINDIR_INPUT), S_FALSE);
    EXPECT_EQ(graph->IsPinConnected(output), S_FALSE);
    ASSERT_EQ(graph->ConnectPinToFilter(output, tee), S_OK);
    EXPECT_EQ(graph->IsPinConnected(output), S_OK);
    EXPECT_EQ(graph->ConnectPinToFilter(output, tee), MEDIA_E_ALREADY_CONNECTED);
    // The tee's outputs, counted among its outputs: "Capture" then "Preview".
    IPin* teeCapture = NthPin(tee, 1);
    IPin* teePreview = NthPin(tee, 2);
    ASSERT_EQ(graph->ConnectPinToFilter(teeCapture, capture), S_OK);
    EXPECT_EQ(graph->ConnectPinToFilter(teePreview, capture), MEDIA_E_CANNOT_CONNECT);   // its one input is taken
    // Picks a free output by itself: the capture output is in use, so the connection must land on
    // the preview output, as the next line checks.
    ASSERT_EQ(graph->ConnectFilters(tee, preview), S_OK);
    EXPECT_EQ(graph->IsPinConnected(teePreview), S_OK);

    // Four filters go down to one: the tee and both renderers leave the graph and the source
    // stays, with its output free again.
    ASSERT_EQ(graph->RemoveDownstream(source), S_OK);
    int count = 0;
    graph->GetFilterCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(graph->IsPinConnected(output), S_FALSE);
    // The test's own references kept the removed filters and their pins alive up to here.
    for (IUnknown* item : std::initializer_list<IUnknown*>{output, teeCapture, teePreview, tee, capture, preview, source}) {
        item->Release();
    }
}

TEST(GraphHost, AProfileFileLoadsWholeAndFailuresSayWhy) {
    TempFolder folder;
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before its path is returned.
        std::ofstream(folder.File(name), std::ios::binary) << bytes;
        return karvo::Utf8ToWide(folder.File(name));
    };
    const std::wstring shipped = karvo::Utf8ToWide(std::string(KARVO_MEDIA_PROFILES) + "/album_chs.prx");
    IWMProfile* profile = nullptr;
    ASSERT_EQ(LoadWmProfileFromFile(shipped.c_str(), &profile), S_OK);
    DWORD streams = 0;
    profile->GetStreamCount(&streams);
    EXPECT_EQ(streams, 1u);
    profile->Release();

    struct Case {
        const char* name;
        std::wstring path;
        HRESULT expected;
    };
    const Case cases[] = {
        {"missing", karvo::Utf8ToWide(folder.File("none.prx")), E_POINTER},
        {"a folder", karvo::Utf8ToWide(folder.File("")), E_FAIL},
        {"not a profile", write("text.prx", "hello"), MEDIA_E_BAD_PROFILE},
        {"larger than any profile", write("huge.prx", std::string(200000, 'x')), MEDIA_E_BAD_PROFILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the check below shows that a failed load hands out no profile.
        profile = nullptr;
        EXPECT_EQ(LoadWmProfileFromFile(c.path.c_str(), &profile), c.expected);
        EXPECT_EQ(profile, nullptr);
    }
    EXPECT_EQ(LoadWmProfileFromFile(shipped.c_str(), nullptr), E_POINTER);
    // Root passes file permission checks, so mode 0 would not stop the read; the case runs for
    // other users only. 5 is the Win32 access denied code.
    if (geteuid() != 0) {
        const std::wstring locked = write("locked.prx", "x");
        chmod(folder.File("locked.prx").c_str(), 0);
        EXPECT_EQ(LoadWmProfileFromFile(locked.c_str(), &profile), HRESULT_FROM_WIN32(5));
    }
}
