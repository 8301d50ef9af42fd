/*
 * Feeds profile XML to the profile manager and checks which documents it accepts and what streams
 * it reads from them. Documents are either shipped profiles or built by Document, which fills two
 * stream templates from a Values. Utf16 turns the text into the 16-bit units the manager takes,
 * and Load returns the result code and, on request, the streams. The refusal tests mostly change
 * one thing in an otherwise valid profile, so that a refusal points to that change.
 */
#include "karvo/media/wm_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "karvo/text_codec.h"
#include "writer/shipped_profiles.h"

namespace {

// Goes through UTF-16 bytes because wchar_t may be wider than 16 bits, in which case a wide string
// cannot be used as UTF-16 directly.
std::u16string Utf16(const std::string& utf8) {
    std::wstring wide = karvo::Utf8ToWide(utf8);
    std::u16string units;
    std::string bytes = karvo::WideToUtf16Le(wide);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first. The casts to uint8_t keep a byte of 0x80 or more from turning negative
        // and setting the upper bits: FF FE must give 0xFEFF.
        units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    return units;
}

// Loads text as a profile and returns the manager's result. The manager is released before the
// profile is read, so the profile has to stand on its own. When loading fails, streams is left as
// it was.
HRESULT Load(const std::u16string& text, std::vector<WmStreamInfo>* streams = nullptr) {
    IWMProfileManager* manager = nullptr;
    EXPECT_EQ(WMCreateProfileManager(&manager), S_OK);
    IWMProfile* profile = nullptr;
    HRESULT hr = manager->LoadProfileByData(text.c_str(), &profile);
    manager->Release();
    if (profile) {
        if (streams) karvo::media::StreamsOf(profile, streams);
        profile->Release();
    }
    return hr;
}

// Words in capitals are placeholders for Document to fill. Replace is case-sensitive, so WIDTH
// does not touch the attribute biwidth. SUBTYPE stands for just the first eight digits of the
// GUID.
const char* kVideo =
    R"(<streamconfig majortype="{73646976-0000-0010-8000-00AA00389B71}" bitrate="BITRATE">)"
    R"(<videomediaprops maxkeyframespacing="SPACING"/>)"
    R"(<wmmediatype subtype="{SUBTYPE-0000-0010-8000-00AA00389B71}"><videoinfoheader avgtimeperframe="FRAME">)"
    R"(<bitmapinfoheader biwidth="WIDTH" biheight="HEIGHT"/></videoinfoheader></wmmediatype></streamconfig>)";
// The bit rate and the subtype are fixed here; only the wave format fields vary.
const char* kAudio =
    R"(<streamconfig majortype="{73647561-0000-0010-8000-00AA00389B71}" bitrate="128000">)"
    R"(<wmmediatype subtype="{00000161-0000-0010-8000-00AA00389B71}">)"
    R"(<waveformatex wFormatTag="TAG" nChannels="CHANNELS" nSamplesPerSec="RATE"/></wmmediatype></streamconfig>)";

// Replaces each occurrence of key, scanning text and never the output, so a value that contains
// key is not expanded again. The key must not be empty, or the search would not advance.
std::string Replace(const std::string& text, const std::string& key, const std::string& value) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
        out.append(text, from, at - from);
        out.append(value);
        from = at + key.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// A set of values the reader accepts, all as text so that a case can also supply malformed
// numbers. The frame time of 500000 is 20 frames a second, the spacing of 20000000 is 2 s, and tag
// 353 is 0x161, matching the subtype in kAudio.
struct Values {
    const char* width = "640";
    const char* height = "480";
    const char* frame = "500000";
    const char* bitrate = "1000000";
    const char* spacing = "20000000";
    const char* subtype = "32564D57";
    const char* tag = "353";
    const char* channels = "2";
    const char* rate = "44100";
};

// The body gives the streams and their order by the words AUDIO and VIDEO: "VIDEO VIDEO" yields
// the video stream twice, and an empty body yields a profile without streams. Other text in it is
// kept, so a case can bring its own XML.
std::string Document(const Values& v, const std::string& body = "AUDIO VIDEO") {
    std::string video = kVideo, audio = kAudio;
    video = Replace(Replace(Replace(Replace(Replace(Replace(video, "WIDTH", v.width), "HEIGHT", v.height), "FRAME", v.frame),
                                    "BITRATE", v.bitrate),
                            "SPACING", v.spacing),
                    "SUBTYPE", v.subtype);
    audio = Replace(Replace(Replace(audio, "TAG", v.tag), "CHANNELS", v.channels), "RATE", v.rate);
    return "<profile version=\"589824\">" + Replace(Replace(body, "AUDIO", audio), "VIDEO", video) + "</profile>";
}

}  // namespace

TEST(ProfileReader, ShippedProfilesGiveTheirStreamsInOrder) {
    std::vector<WmStreamInfo> streams;
    ASSERT_EQ(Load(media_test::LoadShippedProfile("album_chs.prx"), &streams), S_OK);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].kind, WmStreamKind::Video);
    EXPECT_EQ(streams[0].subtype, MEDIASUBTYPE_WMV2);
    EXPECT_EQ(streams[0].width, 640);
    EXPECT_EQ(streams[0].height, 480);
    EXPECT_EQ(streams[0].frameDuration, 500000);
    EXPECT_EQ(streams[0].bitRate, 1000000u);
    EXPECT_EQ(streams[0].keyFrameSpacing, 20000000);

    // The vector still holds the stream of the first profile. The size of 2 below therefore also
    // shows that StreamsOf replaces the contents and does not append.
    ASSERT_EQ(Load(media_test::LoadShippedProfile("album_1_chs_VGA.prx"), &streams), S_OK);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].kind, WmStreamKind::Audio);   // the writer's first input
    EXPECT_EQ(streams[0].subtype, MEDIASUBTYPE_WMAudioV2);
    EXPECT_EQ(streams[0].sampleRate, 44100);
    EXPECT_EQ(streams[0].channels, 2);
    EXPECT_EQ(streams[0].bitRate, 128000u);
    EXPECT_EQ(streams[1].kind, WmStreamKind::Video);
    EXPECT_EQ(streams[1].width, 640);
}

TEST(ProfileReader, AcceptsWhatTheWriterCanWriteAndNormalisesTheCodec) {
    struct Case {
        const char* what;
        void (*change)(Values&);
        GUID videoSubtype;
    };
    // The limits are tried at their edges: a frame time of 10000000 is 1 frame a second, and
    // 166667 is about 60.
    const Case cases[] = {
        {"as given", [](Values&) {}, MEDIASUBTYPE_WMV2},
        {"WMV1 stays", [](Values& v) { v.subtype = "31564D57"; }, MEDIASUBTYPE_WMV1},
        {"WMV3 is written as WMV2", [](Values& v) { v.subtype = "33564D57"; }, MEDIASUBTYPE_WMV2},
        {"smallest and slowest", [](Values& v) { v.width = "16"; v.height = "16"; v.frame = "10000000"; }, MEDIASUBTYPE_WMV2},
        {"largest and fastest", [](Values& v) { v.width = "1920"; v.height = "1088"; v.frame = "166667"; }, MEDIASUBTYPE_WMV2},
        {"no key frame spacing", [](Values& v) { v.spacing = "0"; }, MEDIASUBTYPE_WMV2},
        {"mono 8 kHz", [](Values& v) { v.channels = "1"; v.rate = "8000"; }, MEDIASUBTYPE_WMV2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Values values;
        c.change(values);
        std::vector<WmStreamInfo> streams;
        ASSERT_EQ(Load(Utf16(Document(values)), &streams), S_OK);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[1].subtype, c.videoSubtype);
        // Matters for the case with a spacing of 0, where the reader has to supply a positive
        // spacing of its own.
        EXPECT_GT(streams[1].keyFrameSpacing, 0);
    }
}

TEST(ProfileReader, RefusesAbsurdValuesAndShapes) {
    struct Case {
        const char* what;
        void (*change)(Values&);
        const char* body;
    };
    // A null body means the usual sound and video; an empty one means no stream at all. The width
    // 4294967296 is 2 to the 32nd and would wrap to 0 in 32 bits, while the bit rate 4294967295
    // still fits and is refused for its size.
    const Case cases[] = {
        {"huge width", [](Values& v) { v.width = "100000"; }, nullptr},
        {"odd width", [](Values& v) { v.width = "641"; }, nullptr},
        {"no height", [](Values& v) { v.height = "0"; }, nullptr},
        {"negative", [](Values& v) { v.height = "-480"; }, nullptr},
        {"units", [](Values& v) { v.width = "640px"; }, nullptr},
        {"spaces", [](Values& v) { v.width = " 640"; }, nullptr},
        {"past 32 bits", [](Values& v) { v.width = "4294967296"; }, nullptr},
        {"0.5 frames a second", [](Values& v) { v.frame = "20000000"; }, nullptr},
        {"200 frames a second", [](Values& v) { v.frame = "50000"; }, nullptr},
        {"no bit rate", [](Values& v) { v.bitrate = "0"; }, nullptr},
        {"giant bit rate", [](Values& v) { v.bitrate = "4294967295"; }, nullptr},
        {"key frames an hour apart", [](Values& v) { v.spacing = "36000000000"; }, nullptr},
        {"not a WMV codec", [](Values& v) { v.subtype = "34363248"; }, nullptr},
        {"96 kHz", [](Values& v) { v.rate = "96000"; }, nullptr},
        {"six channels", [](Values& v) { v.channels = "6"; }, nullptr},
        {"not a WMA codec", [](Values& v) { v.tag = "85"; }, nullptr},
        {"two video streams", [](Values&) {}, "VIDEO VIDEO"},
        {"no stream", [](Values&) {}, ""},
        {"unknown major type",
         [](Values&) {}, R"(<streamconfig majortype="{00000000-0000-0010-8000-00AA00389B71}" bitrate="1"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Values values;
        c.change(values);
        EXPECT_EQ(Load(Utf16(c.body ? Document(values, c.body) : Document(values))), MEDIA_E_BAD_PROFILE);
    }
}

TEST(ProfileReader, RefusesEntitiesNetworkDeepNestingAndBrokenText) {
    const std::string valid = Document(Values());
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    // The first and third documents wrap the valid profile, so they would load if the entity were
    // expanded or the DTD ignored. In the fourth each entity repeats the one before ten times, so
    // &d; would grow to 10000 characters. The nested one opens 5000 elements and closes none.
    const std::string documents[] = {
        "<!DOCTYPE profile [<!ENTITY w \"640\">]>" + Replace(valid, "\"640\"", "\"&w;\""),
        "<!DOCTYPE profile [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><profile>&x;</profile>",
        "<!DOCTYPE profile SYSTEM \"http://127.0.0.1:9/profile.dtd\">" + valid,
        "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><profile>&d;</profile>",
        "<profile>" + deep,
        "<notaprofile/>",
        "profile",
        "",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document.substr(0, 60));
        EXPECT_EQ(Load(Utf16(document)), MEDIA_E_BAD_PROFILE);
    }
    // A lone surrogate is no UTF-16 text.
    std::u16string broken = Utf16(valid);
    // Unit 10 is the first e of version. 0xD800 is the first half of a pair, and the letter after
    // it is no second half.
    broken[10] = char16_t(0xD800);
    EXPECT_EQ(Load(broken), MEDIA_E_BAD_PROFILE);
    // A byte-order mark and a declaration that names UTF-16 are fine.
    std::u16string marked = Utf16("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + valid);
    // Makes sure the mark survived the conversion; otherwise the load below would prove nothing
    // about it.
    ASSERT_EQ(marked[0], u'\uFEFF');
    EXPECT_EQ(Load(marked), S_OK);
}

TEST(ProfileReader, ReadsNoFurtherThanTheCapForATerminator) {
    // Exactly one unit past the cap and no terminator: refused without reading beyond.
    std::vector<char16_t> huge(karvo::media::kMaxProfileUnits + 1, u'a');
    IWMProfileManager* manager = nullptr;
    WMCreateProfileManager(&manager);
    IWMProfile* profile = nullptr;
    EXPECT_EQ(manager->LoadProfileByData(huge.data(), &profile), MEDIA_E_BAD_PROFILE);
    EXPECT_EQ(profile, nullptr);
    EXPECT_EQ(manager->LoadProfileByData(nullptr, &profile), E_POINTER);
    manager->Release();
}
