/*
 * Tests how a filter graph is put together: naming and finding filters, direct and converted
 * connections, rendering a pin, and splitting a stream with a Smart Tee. Filters go into the
 * fixture's Graph and are joined through its builder; where the pictures matter, the graph is run
 * to completion before the collected results are read. Sink callbacks collect them under a mutex,
 * as they run outside the test's own thread. Pointers obtained from Create, GetPin or
 * FindFilterByName carry a reference that the test releases, even while the graph holds its own.
 */
#include <gtest/gtest.h>

#include "graph/graph_fixture.h"
#include "kvcom/co_create.h"

using karvo::media::NullRenderer;
using karvo::media::testing::SyntheticOptions;
using karvo::media::testing::SyntheticSource;
using media_test::Graph;
using media_test::SmallVideo;

namespace {

// Takes pin 0 to be the input, which holds for the sinks and converters passed here. The caller
// must release the pin.
IPin* InputOf(IBaseFilter* filter) {
    IPin* pin = nullptr;
    filter->GetPin(0, &pin);
    return pin;
}

std::wstring NameOf(IBaseFilter* filter) {
    FILTER_INFO info{};
    filter->QueryFilterInfo(&info);
    // QueryFilterInfo hands out the graph pointer with a reference added; without this Release the
    // graph would outlive the test. The pointer is null for a filter that is in no graph.
    if (info.pGraph) info.pGraph->Release();
    return info.achName;
}

}  // namespace

TEST(FilterGraph, KeepsFiltersUnderUniqueNames) {
    Graph graph;
    std::vector<NullRenderer*> sinks;
    for (int i = 0; i < 3; ++i) {
        sinks.push_back(NullRenderer::Create(false));
        graph.Add(sinks.back(), L"Mux");
    }
    EXPECT_EQ(NameOf(sinks[0]), L"Mux");
    // A name already in use gets a four-digit number, counted from 1.
    EXPECT_EQ(NameOf(sinks[1]), L"Mux 0001");
    EXPECT_EQ(NameOf(sinks[2]), L"Mux 0002");
    // A new name does not help: the same filter object cannot be added twice.
    EXPECT_EQ(graph.builder->AddFilter(sinks[0], L"Again"), E_INVALIDARG);

    IBaseFilter* found = nullptr;
    ASSERT_EQ(graph.builder->FindFilterByName(L"Mux 0001", &found), S_OK);
    EXPECT_EQ(found, static_cast<IBaseFilter*>(sinks[1]));
    found->Release();
    EXPECT_EQ(graph.builder->FindFilterByName(L"Nothing", &found), MEDIA_E_NOT_FOUND);

    ASSERT_EQ(graph.builder->RemoveFilter(sinks[0]), S_OK);
    EXPECT_EQ(graph.builder->RemoveFilter(sinks[0]), MEDIA_E_NOT_IN_GRAPH);
    int count = 0;
    graph.builder->GetFilterCount(&count);
    // Three were added and one removed; the refused calls changed nothing.
    EXPECT_EQ(count, 2);
    NullRenderer* fourth = NullRenderer::Create(false);
    graph.Add(fourth, L"Mux");   // the freed name is used again
    EXPECT_EQ(NameOf(fourth), L"Mux");
    fourth->Release();
    // RemoveFilter gave up the graph's reference, not the test's, so sinks[0] is released here
    // with the others.
    for (NullRenderer* sink : sinks) sink->Release();
}

TEST(FilterGraph, ConnectInsertsAColourConverterWhenTheTypesDoNotMeet) {
    Graph graph;
    SyntheticSource* source = SyntheticSource::Create(SmallVideo(3));
    karvo::media::MediaType rgb32;
    rgb32.majortype = MEDIATYPE_Video;
    rgb32.subtype = MEDIASUBTYPE_RGB32;
    // The sink takes RGB32 and nothing else, while the source offers another format, so the two
    // pins have no type in common.
    NullRenderer* sink = NullRenderer::Create(false, {rgb32});
    graph.Add(source, L"VideoSrc");
    graph.Add(sink, L"Sink");
    IPin* in = InputOf(sink);
    // The direct attempt must fail first; otherwise the success of Connect would not prove that a
    // converter was needed.
    EXPECT_TRUE(FAILED(graph.builder->ConnectDirect(source->VideoPin(), in, nullptr)));
    ASSERT_EQ(graph.builder->Connect(source->VideoPin(), in), S_OK);
    IBaseFilter* converter = nullptr;
    ASSERT_EQ(graph.builder->FindFilterByName(L"Colour Space Converter", &converter), S_OK);
    converter->Release();

    karvo::media::MediaType type;
    // Read after Connect, so this is the RGB32 type behind the converter, which is what the
    // callback needs to find the barcode.
    in->ConnectionMediaType(&type);
    std::vector<int> barcodes;
    std::mutex lock;
    sink->SetSampleCallback([&](IMediaSample* sample) {
        std::lock_guard<std::mutex> guard(lock);
        barcodes.push_back(media_test::BarcodeOf(sample, type));
    });
    ASSERT_EQ(graph.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Completion has been reported, so the callback has finished with the list and it is read
    // without the lock.
    EXPECT_EQ(barcodes, (std::vector<int>{0, 1, 2}));   // the picture upright in 32 bits
    in->Release();
    source->Release();
    sink->Release();
}

TEST(FilterGraph, RenderUsesTheConverterInTheGraphAndNeverRendersAudio) {
    Graph graph;
    SyntheticOptions options = SmallVideo(-1);
    options.audio = true;
    SyntheticSource* source = SyntheticSource::Create(options);
    graph.Add(source, L"ImagesSource");
    IBaseFilter* converter = nullptr;
    karvo::media::RegisterMediaClasses();   // as the programs do at start-up
    ASSERT_EQ(CoCreateInstance(CLSID_Colour, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&converter)),
              S_OK);
    // The converter is added but left unconnected; the checks below show that Render finds it and
    // puts it to use.
    graph.Add(converter, L"ColorSpace");

    EXPECT_EQ(graph.builder->Render(source->AudioPin()), MEDIA_E_CANNOT_RENDER);
    ASSERT_EQ(graph.builder->Render(source->VideoPin()), S_OK);
    IPin* converterIn = InputOf(converter);
    IPin* upstream = nullptr;
    ASSERT_EQ(converterIn->ConnectedTo(&upstream), S_OK);
    // The converter's input leads straight back to the source, so Render put nothing between them.
    EXPECT_EQ(upstream, source->VideoPin());
    upstream->Release();
    converterIn->Release();
    IBaseFilter* renderer = nullptr;
    ASSERT_EQ(graph.builder->FindFilterByName(L"Video Renderer", &renderer), S_OK);
    renderer->Release();
    EXPECT_EQ(graph.builder->Render(source->VideoPin()), MEDIA_E_ALREADY_CONNECTED);
    int count = 0;
    graph.builder->GetFilterCount(&count);
    // Source, converter and the renderer that Render added.
    EXPECT_EQ(count, 3);   // no second converter was made

    // A file that is not there is no source.
    EXPECT_EQ(graph.builder->RenderFile(L"/nonexistent/clip.wmv", nullptr), HRESULT_FROM_WIN32(2));
    converter->Release();
    source->Release();
}

TEST(SmartTee, FeedsCaptureFirstThenPreviewWithTheSameReadOnlyBuffer) {
    Graph graph;
    SyntheticSource* source = SyntheticSource::Create(SmallVideo(10));
    // The capture sink is unclocked and keeps each frame, while the preview is clocked and may
    // drop some. The counts at the end rest on this difference.
    NullRenderer* capture = NullRenderer::Create(false);
    NullRenderer* preview = NullRenderer::Create(true);
    graph.Add(source, L"ImagesSource");
    media_test::Tee tee(graph);
    graph.Add(capture, L"Mux");
    graph.Add(preview, L"Preview");
    ASSERT_EQ(graph.builder->Connect(source->VideoPin(), tee.input), S_OK);
    ASSERT_EQ(graph.builder->Connect(tee.capture, capture->InputPin()), S_OK);
    ASSERT_EQ(graph.builder->Connect(tee.preview, preview->InputPin()), S_OK);
    EXPECT_TRUE(capture->InputPin()->IsReadOnly());
    EXPECT_TRUE(preview->InputPin()->IsReadOnly());

    std::mutex lock;
    std::vector<std::pair<char, uint8_t*>> order;
    auto record = [&](char branch) {
        // The branch letter is captured by value because it is a parameter that ends when record
        // returns; the lock and the list outlive the run and are captured by reference.
        return [&, branch](IMediaSample* sample) {
            uint8_t* bits = nullptr;
            sample->GetPointer(&bits);
            std::lock_guard<std::mutex> guard(lock);
            order.emplace_back(branch, bits);
        };
    };
    capture->SetSampleCallback(record('c'));
    preview->SetSampleCallback(record('p'));
    ASSERT_EQ(graph.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);   // both sinks completed
    // Every picture reaches the capture; the clocked preview drops one that comes late (as
    // a loaded machine makes it), and shows each other one right after the capture took it.
    size_t captured = 0;
    size_t previewed = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i].first == 'c') {
            ++captured;
            continue;
        }
        ++previewed;
        // Guards the look back at i - 1: a preview entry in first place would otherwise read
        // before the start of the list.
        ASSERT_GT(i, 0u);
        // For the sequence c p c c p this holds at both p entries, giving 3 captured, 2 previewed
        // and 1 dropped. Two p entries in a row would fail.
        EXPECT_EQ(order[i - 1].first, 'c');
        EXPECT_EQ(order[i].second, order[i - 1].second);   // one buffer, no copy
    }
    EXPECT_EQ(captured, 10u);
    EXPECT_EQ(previewed + static_cast<size_t>(preview->DroppedCount()), 10u);
    // Without this, a preview that dropped all ten frames would pass the sum above.
    EXPECT_GT(previewed, 0u);
    source->Release();
    capture->Release();
    preview->Release();
}
