// The SlideShowFilter module as the player meets it: loaded with dlopen, its exports,
// its class object, its property interface and its pin's type and seeking.
#include <gtest/gtest.h>

#include "karvo/testing/plugin_module.h"
#include "karvo/filters/slide_show.h"
#include "karvo/media/interfaces.h"
#include "slide_show_graph.h"

namespace {

using slide_test::SlideModule;

// Uses the module only through its exported functions and the filter's interfaces. The first test
// looks at the exports and asks for an unknown class; the second creates a filter, tries its
// properties, reads its pin's type and seeking, and gives back each reference it took. Both share
// the one module behind SlideModule, so the closing unload check counts on nothing being left
// alive.
TEST(SlideShowModule, ExportsTheFourFunctionsOnly) {
    ASSERT_TRUE(SlideModule().Loaded()) << SlideModule().Path();
    EXPECT_EQ(SlideModule().ExportedFunctions(),
              (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}));
    EXPECT_EQ(SlideModule().registerServer(), S_OK);
    EXPECT_EQ(SlideModule().unregisterServer(), S_OK);
    void* object = nullptr;
    EXPECT_EQ(SlideModule().getClassObject(kvcom::GuidLiteral("00000000-1111-2222-3333-444444444444"), IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
}

TEST(SlideShowModule, OffersOneBottomUpRgb24PinAndAnswersEverySlot) {
    ASSERT_TRUE(SlideModule().Loaded());
    HRESULT hr = E_FAIL;
    IBaseFilter* filter = SlideModule().Create<IBaseFilter>(CLSID_SlideShowFilter, IID_IBaseFilter, &hr);
    ASSERT_EQ(hr, S_OK);
    CLSID clsid{};
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_SlideShowFilter);

    ISlideShowFilter* slides = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_ISlideShowFilter, reinterpret_cast<void**>(&slides)), S_OK);
    std::vector<uint8_t> photo = slide_test::MakePhoto(0);
    void* photos[3] = {photo.data(), photo.data(), photo.data()};
    EXPECT_EQ(slides->EnableTransitions(1), S_OK);
    EXPECT_EQ(slides->SetSlideOption(7), S_OK);
    // The pin refuses a set of two, as the stream test shows, yet the host still gets S_OK.
    EXPECT_EQ(slides->SetPhotos(2, photos), S_OK);
    EXPECT_EQ(slides->SetPhotos(3, nullptr), S_OK);
    slides->Release();

    int pins = 0;
    EXPECT_EQ(filter->GetPinCount(&pins), S_OK);
    EXPECT_EQ(pins, 1);
    IPin* pin = nullptr;
    ASSERT_EQ(filter->FindPin(L"Out Pin", &pin), S_OK);
    karvo::media::MediaType type;
    ASSERT_EQ(pin->GetMediaType(0, &type), S_OK);
    // The checks below read the type fetched at index 0, so this call past the end must leave it
    // as it was.
    EXPECT_EQ(pin->GetMediaType(1, &type), MEDIA_S_NO_MORE_ITEMS);
    EXPECT_EQ(type.majortype, MEDIATYPE_Video);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_RGB24);
    EXPECT_EQ(type.formattype, FORMAT_VideoInfo);
    EXPECT_EQ(type.FormatLength(), 1128u);
    // 640 * 480 pixels of 3 bytes.
    EXPECT_EQ(type.lSampleSize, 921600u);
    EXPECT_TRUE(type.bFixedSizeSamples);
    EXPECT_FALSE(type.bTemporalCompression);
    const auto header = type.VideoInfo();
    ASSERT_TRUE(header);
    // In units of 100 ns: 50 ms a frame, or 20 frames a second.
    EXPECT_EQ(header->AvgTimePerFrame, 500000);
    EXPECT_EQ(header->bmiHeader.biWidth, 640);
    // Positive, which in a bitmap header means bottom-up rows.
    EXPECT_EQ(header->bmiHeader.biHeight, 480);
    EXPECT_EQ(header->bmiHeader.biBitCount, 24);
    EXPECT_EQ(header->bmiHeader.biSizeImage, 921600u);
    EXPECT_EQ(pin->QueryAccept(&type), S_OK);
    // Differs from the offered type in its depth, with size and frame time the same. S_FALSE
    // counts as success for FAILED, so the exact value is compared.
    karvo::media::MediaType other = karvo::media::MakeRgbVideoType(640, 480, 32, 500000);
    EXPECT_EQ(pin->QueryAccept(&other), S_FALSE);

    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    EXPECT_EQ(seeking->SetRate(0), E_INVALIDARG);
    EXPECT_EQ(seeking->SetRate(-1), E_INVALIDARG);
    // Starts at 0, so reading 1.0 shows both that GetRate wrote it and that the refused rates
    // changed nothing.
    double rate = 0;
    EXPECT_EQ(seeking->GetRate(&rate), S_OK);
    EXPECT_EQ(rate, 1.0);
    seeking->Release();
    pin->Release();
    filter->Release();
    // Has to come after the releases, since a living object would keep the module in use.
    EXPECT_EQ(SlideModule().canUnloadNow(), S_OK);
}

}  // namespace
