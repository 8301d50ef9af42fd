// The LyricBlendFilter module as the player meets it: loaded with dlopen, its exports,
// its class object, every slot of its property interface, and the types it connects.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

#include "lyric_graph.h"
#include "karvo/filters/lyric_overlay.h"
#include "karvo/lyric/lyrics_data.h"
#include "karvo/media/interfaces.h"
#include "lyric_blend_filter.h"
#include "lyric_builders.h"

namespace {

// Checks the plugin from outside and the filter class from inside. The first two tests go through
// the loaded module: its exports, its class object, and the result code of each overlay call, with
// references given back so that the module can report itself unloadable. The last test constructs
// CLyricBlendFilter directly and asks it about media types without building a graph. This function
// merely serves as a valid time source to hand over.
int FixedLyricTime() { return 1000 * 1024; }

PluginModule& Module() { return lyric_graph_test::LyricBlendModule(); }

TEST(LyricBlendModule, ExportsTheFourFunctionsOnly) {
    ASSERT_TRUE(Module().Loaded()) << Module().Path();
    EXPECT_EQ(Module().ExportedFunctions(),
              (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}));
    EXPECT_EQ(Module().registerServer(), S_OK);
    EXPECT_EQ(Module().unregisterServer(), S_OK);
    void* object = nullptr;
    EXPECT_EQ(Module().getClassObject(kvcom::GuidLiteral("00000000-1111-2222-3333-444444444444"), IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
}

TEST(LyricBlendModule, ClassObjectMakesTheFilterWhoseOverlayAnswersEverySlotInOrder) {
    ASSERT_TRUE(Module().Loaded());
    HRESULT hr = E_FAIL;
    IBaseFilter* filter = Module().Create<IBaseFilter>(CLSID_LyricBlendFilter, IID_IBaseFilter, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(filter, nullptr);
    CLSID clsid{};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_LyricBlendFilter);
    IPin* input = nullptr;
    IPin* output = nullptr;
    EXPECT_EQ(filter->FindPin(L"Input", &input), S_OK);
    EXPECT_EQ(filter->FindPin(L"Output", &output), S_OK);
    // FindPin hands out a reference with each pin; one kept would hold the filter alive past the
    // unload check at the end.
    kvcom::SafeRelease(input);
    kvcom::SafeRelease(output);

    EXPECT_EQ(filter->QueryInterface(IID_ILyricOverlay2, nullptr), E_POINTER);
    ILyricOverlay2* overlay = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_ILyricOverlay2, reinterpret_cast<void**>(&overlay)), S_OK);

    EXPECT_EQ(overlay->SetTimeCallback(nullptr), S_FALSE);
    EXPECT_EQ(overlay->SetTimeCallback(&FixedLyricTime), S_OK);

    QImage beat(80, 20, QImage::Format_ARGB32);
    beat.fill(Qt::red);
    EXPECT_EQ(overlay->SetBeatImage(&beat), S_OK);
    EXPECT_EQ(overlay->SetBeatImage(nullptr), S_OK);

    EXPECT_EQ(overlay->SetFont(nullptr), S_FALSE);
    QFont missing(QStringLiteral("No Such Family Anywhere"));
    missing.setPixelSize(20);
    // S_FALSE rather than an error: the font is kept for sizing the rows, but the renderers do not
    // take it.
    EXPECT_EQ(overlay->SetFont(&missing), S_FALSE);
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(30);
    EXPECT_EQ(overlay->SetFont(&font), S_OK);

    EXPECT_EQ(overlay->SetTitle(L"歌", nullptr), S_OK);
    // An end before the start is refused; the equal times that follow are allowed and mean no
    // title.
    EXPECT_EQ(overlay->SetTitleTime(5000, 4000), E_INVALIDARG);
    EXPECT_EQ(overlay->SetTitleTime(0, 0), S_OK);

    CLyrics part = lyric_test::MakePart(L"Mail", {lyric_test::MakeLine(0, 1000, {{0, 1000, L"a"}})});
    EXPECT_EQ(overlay->AddLyrics(&part), S_OK);
    EXPECT_EQ(overlay->AddLyrics(nullptr), S_OK);
    EXPECT_EQ(overlay->ClearLyrics(), S_OK);

    LYRIC_COLOR color;
    EXPECT_EQ(overlay->SetLyricColor(L"Mail", &color), E_NOTIMPL);
    // The result is the same with nulls, as the method returns a fixed code.
    EXPECT_EQ(overlay->SetLyricColor(nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(overlay->ClearLyricColors(), S_OK);

    overlay->Release();
    filter->Release();
    // S_OK is due only once no object of the module is alive, so both interfaces are released
    // first.
    EXPECT_EQ(Module().canUnloadNow(), S_OK);
}

TEST(LyricBlendFilterTypes, ConnectsOnlyVideoInfoRgb24Of24Bits) {
    HRESULT hr = E_FAIL;
    auto* made = new CLyricBlendFilter(nullptr, &hr);
    // The filter lives by its reference count, so it is made with new and let go by the matching
    // release at the end, not by delete.
    made->NonDelegatingAddRef();
    CLyricBlendFilter& filter = *made;
    ASSERT_EQ(hr, S_OK);
    using karvo::media::MediaType;
    const MediaType rgb24 = karvo::media::MakeRgbVideoType(720, 576, 24, 400000);
    MediaType wrongBits = rgb24;
    auto header = *wrongBits.VideoInfo();
    // The subtype still says RGB24, so this type gets as far as the filter's separate check of the
    // bit count.
    header.bmiHeader.biBitCount = 32;
    wrongBits.SetVideoInfo(header);
    MediaType noFormat = rgb24;
    // Expecting E_UNEXPECTED rests on the format type staying VideoInfo after the block is gone;
    // otherwise the filter would answer E_INVALIDARG.
    noFormat.ResetFormat();
    MediaType yuv = rgb24;
    yuv.subtype = karvo::media::FourCcGuid(karvo::media::MakeFourCc('Y', 'U', 'Y', '2'));
    MediaType insane = rgb24;
    header = *insane.VideoInfo();
    // Passes the checks of kind and bit count, and is refused only because no frame layout can be
    // made from it.
    header.bmiHeader.biWidth = -4;
    insane.SetVideoInfo(header);
    struct Case {
        const char* what;
        const MediaType* type;
        HRESULT expected;
    };
    const MediaType rgb32 = karvo::media::MakeRgbVideoType(720, 576, 32, 400000);
    const Case cases[] = {
        {"RGB24", &rgb24, S_OK},           {"RGB32", &rgb32, E_INVALIDARG},      {"24 subtype, 32 bits", &wrongBits, E_INVALIDARG},
        {"YUY2", &yuv, E_INVALIDARG},      {"no format", &noFormat, E_UNEXPECTED}, {"negative width", &insane, E_INVALIDARG},
        {"null", nullptr, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filter.CheckInputType(c.type), c.expected);
    }
    EXPECT_EQ(filter.SetMediaType(PINDIR_INPUT, nullptr), E_POINTER);
    EXPECT_EQ(filter.SetMediaType(PINDIR_INPUT, &noFormat), E_UNEXPECTED);
    // The null check comes before anything else in Transform, so no connection is needed here.
    EXPECT_EQ(filter.Transform(nullptr), E_POINTER);
    made->NonDelegatingRelease();
}

}  // namespace
