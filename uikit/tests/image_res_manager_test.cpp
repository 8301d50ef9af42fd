/*
 * Checks CImageResManager, the single store of skin pictures. Load takes a package of image files
 * and an XML list that gives each picture a name and the entry it comes from; GetImage then finds
 * pictures by name. Each test writes its package and list into a temporary folder, loads them and
 * looks at the return value, the stored pictures and the message box texts. The fixture redirects
 * those texts into g_messages and destroys the store after each test, so nothing carries over to
 * the next one.
 */
#include "uikit/image_res_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "karvo/text_codec.h"
#include "support/kit_fixtures.h"
#include "support/temp_dir.h"
#include "uikit/message_box.h"
#include "uikit/skin_package_writer.h"

namespace {

using uikit::test::PictureBytes;

// Kept outside the fixture because RecordMessage is a free function and has no fixture object to
// write to.
std::vector<std::wstring> g_messages;
void RecordMessage(const std::wstring& text) { g_messages.push_back(text); }

// One pixel is enough, since the pictures made here are of a single colour.
QRgb PixelOf(const kvgdi::Bitmap* bitmap) {
    kvgdi::Color color;
    bitmap->GetPixel(0, 0, &color);
    return color.GetValue();
}

class ImageStore : public testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        uikit::SetKitMessageBox(&RecordMessage);
        m_store = CImageResManager::GetInstance();
    }
    void TearDown() override {
        uikit::SetKitMessageBox(nullptr);
        CImageResManager::DestroyInstance();
    }
    std::wstring Package() const { return m_folder.Path("KarvoSkin.kvsk"); }
    std::wstring List() const { return m_folder.Path("ImageRes.xml"); }
    // A failed ASSERT_TRUE returns from this helper only; the test body goes on and fails at its
    // own checks.
    void WritePackage(const std::vector<SkinPackageEntry>& entries) {
        std::string error;
        ASSERT_TRUE(WriteSkinPackage(karvo::WideToUtf8(Package()), entries, &error)) << error;
    }

    kvgdi::test::TempDir m_folder;
    CImageResManager* m_store = nullptr;
};

TEST_F(ImageStore, LoadsEveryImageOfTheListFromThePackage) {
    // The order of the entries matters: first.png has to come first for the Fallback case, whose
    // entry name is empty.
    WritePackage({{"first.png", PictureBytes({2, 2}, Qt::red)},
                  {"Button\\Normal.png", PictureBytes({4, 3}, Qt::green)},
                  {"photo.jpg", PictureBytes({5, 5}, Qt::white, "JPEG")},
                  {"second.png", PictureBytes({2, 2}, Qt::blue)}});
    uikit::test::WriteFile(List(), R"(<?xml version="1.0" encoding="UTF-8"?>
        <ImageRes><Group>
          <Image Name="Button\Normal" Path="\BUTTON\normal.PNG"/>
          <Image Name="button\normal" Path="\second.png"/>
          <Image Name="Photo" Path="xphoto.jpg"/>
          <Image Name="Twice" Path="\first.png"/>
          <Image Name="Twice" Path="\second.png"/>
          <Image Name="Fallback" Path="\"/>
          <Image Name="NoPath"/>
          <Image Path="\first.png"/>
        </Group></ImageRes>)");
    // The first character of a Path is dropped whatever it is, so xphoto.jpg finds photo.jpg and a
    // lone backslash leaves an empty entry name.
    ASSERT_EQ(m_store->Load(Package(), List()), 1);
    EXPECT_TRUE(g_messages.empty());
    // Eight Image elements give five pictures: the second Twice replaces the first, and the two
    // that lack a Path or a Name add nothing. Names that differ only in case count as two.
    EXPECT_EQ(m_store->Count(), 5u);
    ASSERT_NE(m_store->GetImage(L"Button\\Normal"), nullptr);   // the entry name ignores case ...
    EXPECT_EQ(m_store->GetImage(L"Button\\Normal")->GetWidth(), 4u);
    EXPECT_EQ(PixelOf(m_store->GetImage(L"button\\normal")), 0xFF0000FFu);   // ... the picture's name does not
    EXPECT_EQ(m_store->GetImage(L"Photo")->GetHeight(), 5u);
    EXPECT_EQ(PixelOf(m_store->GetImage(L"Twice")), 0xFF0000FFu);   // the later one stays
    EXPECT_EQ(PixelOf(m_store->GetImage(L"Fallback")), 0xFFFF0000u);   // the empty entry name: the first entry
    EXPECT_EQ(m_store->GetImage(L"NoPath"), nullptr);
    EXPECT_EQ(m_store->GetImage(L"Unknown"), nullptr);
    EXPECT_EQ(m_store->Count(), 5u);   // a lookup adds nothing
}

TEST_F(ImageStore, NamesEachPictureThatDoesNotDecodeAndGoesOn) {
    std::string oversized = PictureBytes({9000, 1}, Qt::black);   // wider than any skin picture
    WritePackage({{"bad.png", "not a picture"},
                  {"good.png", PictureBytes({1, 1}, Qt::red)},
                  {"huge.png", oversized},
                  {"long.png", std::string(CImageResManager::kEntryBufferSize + 1, 'x')}});
    uikit::test::WriteFile(List(), R"(<ImageRes>
          <Image Name="Bad" Path="\bad.png"/>
          <Image Name="Good" Path="\good.png"/>
          <Image Name="Huge" Path="\huge.png"/>
          <Image Name="Long" Path="\long.png"/>
        </ImageRes>)");
    ASSERT_EQ(m_store->Load(Package(), List()), 1);
    // The texts are the names from the list, not the entry names, in list order. Load still
    // returns 1, so a caller cannot tell from the result that some pictures are absent.
    EXPECT_EQ(g_messages, (std::vector<std::wstring>{L"Bad", L"Huge", L"Long"}));
    EXPECT_NE(m_store->GetImage(L"Good"), nullptr);
    EXPECT_EQ(m_store->GetImage(L"Bad"), nullptr);
    EXPECT_EQ(m_store->GetImage(L"Long"), nullptr);
}

TEST_F(ImageStore, ReportsAMissingListOrPackageAndKeepsNothing) {
    // Put in first to show that a failed Load also empties the store of what it held before.
    m_store->SetImage(L"Old", std::make_unique<kvgdi::Bitmap>(1, 1));
    // Neither file exists yet. That no message appears shows the list is read before the package
    // is opened; only a missing package is reported.
    EXPECT_EQ(m_store->Load(Package(), List()), 0);   // no list
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(m_store->Count(), 0u);
    uikit::test::WriteFile(List(), "<ImageRes><Image Name=\"A\" Path=\"\\a.png\"/></ImageRes>");
    EXPECT_EQ(m_store->Load(Package(), List()), 0);   // no package
    EXPECT_EQ(g_messages, std::vector<std::wstring>{L"Can't fin *.kvSk File"});
    uikit::test::WriteFile(List(), "<ImageRes><Image");
    EXPECT_EQ(m_store->Load(Package(), List()), 0);   // not well-formed
}

TEST_F(ImageStore, SetImageReplacesThePictureOfTheName) {
    m_store->SetImage(L"MainBKImage", std::make_unique<kvgdi::Bitmap>(1, 1));
    auto replacement = std::make_unique<kvgdi::Bitmap>(3, 2);
    // Read before the move empties replacement. Getting the same address back shows that the store
    // keeps the object itself and not a copy.
    kvgdi::Bitmap* expected = replacement.get();
    EXPECT_EQ(m_store->SetImage(L"MainBKImage", std::move(replacement)), 1);
    EXPECT_EQ(m_store->GetImage(L"MainBKImage"), expected);
    EXPECT_EQ(m_store->Count(), 1u);
    m_store->Clear();
    EXPECT_EQ(m_store->GetImage(L"MainBKImage"), nullptr);
}

}  // namespace
