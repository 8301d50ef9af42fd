/*
 * Puts the kit's global state into a known condition before each window test and takes it down
 * afterwards. SetUp installs the message recorder, the definition table and the store's one-colour
 * pictures; a test then calls Define with its windows and reads pixels back with PixelAt. The
 * table belongs to the fixture while the kit holds a pointer to it, so TearDown has to withdraw
 * that pointer before the fixture dies.
 */
#include "support/kit_window_fixture.h"

#include "support/kvwin_test_support.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/message_box.h"

namespace uikit::test {

namespace {

std::vector<std::wstring> g_kitMessages;
void RecordKitMessage(const std::wstring& text) { g_kitMessages.push_back(text); }

}  // namespace

std::unique_ptr<kvgdi::Bitmap> SolidPicture(int width, int height, unsigned color) {
    auto picture = std::make_unique<kvgdi::Bitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture->SetPixel(x, y, kvgdi::Color(color));
    }
    return picture;
}

void KitWindowTest::SetUp() {
    // The list is global and outlives a fixture, so the last test's messages have to be dropped
    // here.
    g_kitMessages.clear();
    SetKitMessageBox(&RecordKitMessage);
    SetKitProfile(kPlayerKitProfile);
    SetApplicationFontName(L"微软雅黑");
    SetSkinPictureFolder(L"");
    // The kit gets the address of the member, so a later Define changes what it sees without
    // registering the table again.
    SetUIDefinitionTable(&m_definitions);
    GetKitHost() = KitHost{};
    SetAcceleratorTable(nullptr);
    SetMainAcceleratorTable(nullptr);
    CImageResManager* store = CImageResManager::GetInstance();
    store->SetImage(L"Page\\BK", SolidPicture(16, 16, kPageColor));
    store->SetImage(L"Logo", SolidPicture(8, 8, kLogoColor));
    store->SetImage(L"Button\\Normal", SolidPicture(8, 8, kNormalColor));
    store->SetImage(L"Button\\Over", SolidPicture(8, 8, kOverColor));
    store->SetImage(L"Button\\Down", SolidPicture(8, 8, kDownColor));
    store->SetImage(L"Button\\Disable", SolidPicture(8, 8, kDisabledColor));
    store->SetImage(L"Edit\\ImageBK", SolidPicture(16, 16, kEditColor));
    store->SetImage(L"SliderBar", SolidPicture(20, 8, kChannelColor));
    store->SetImage(L"PLAY_Thumb_NORMAL", SolidPicture(16, 16, kThumbColor));
    store->SetImage(L"PLAY_Thumb_ACTIVED", SolidPicture(16, 16, kActiveThumbColor));
    store->SetImage(L"SliderBar_Fill", SolidPicture(400, 8, kFillColor));
}

void KitWindowTest::TearDown() {
    // Pending window work runs first, while the definitions, the host and the pictures it may use
    // are still there.
    Settle(10);
    SetUIDefinitionTable(nullptr);
    GetKitHost() = KitHost{};
    SetKitMessageBox(nullptr);
    CImageResManager::DestroyInstance();
}

// Takes the window elements alone, since the root and WND around them are added here. A failed
// ASSERT leaves only this function: the calling test goes on, with the failure recorded.
void KitWindowTest::Define(const std::string& windowsXml) {
    m_definitions.Clear();
    ASSERT_EQ(LoadUIDefinitionText("<root><WND>" + windowsXml + "</WND></root>", m_definitions), 1);
}

std::vector<std::wstring>& KitWindowTest::Messages() { return g_kitMessages; }

unsigned PixelAt(const QImage* image, int x, int y) {
    // Returns 0 for no image or a point outside it, which is also the value of a fully transparent
    // pixel.
    if (image == nullptr || !image->valid(x, y)) return 0;
    // Reads the stored 32 bits directly, so the image must have a 32-bit format. QImage::pixel
    // would undo the premultiplication and give other values for translucent pixels.
    return reinterpret_cast<const QRgb*>(image->constScanLine(y))[x];
}

void Settle(int ms) { kvwin::test::PumpFor(ms); }

}  // namespace uikit::test
