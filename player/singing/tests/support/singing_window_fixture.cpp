/*
 * Builds the offscreen surroundings of a singing window: two solid-colour grade pictures in the
 * image store and a popup in place of the main dialog. SetUp lets the kit's fixture go first and
 * TearDown lets it go last, so the window lives only while the kit is up. CountColor then lets a
 * test measure what was drawn.
 */
#include "support/singing_window_fixture.h"

#include "kvgdi/image.h"
#include "kvwin/styles.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_names.h"

namespace singing::test {

void SingingWindowTest::SetPicture(const wchar_t* name, int width, int height, unsigned color) {
    auto picture = std::make_unique<kvgdi::Bitmap>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->SetPixel(x, y, kvgdi::Color(color));
    CImageResManager::GetInstance()->SetImage(name, std::move(picture));
}

void SingingWindowTest::SetUp() {
    uikit::test::KitWindowTest::SetUp();
    SetPicture(uikit::kPictureGradeSun, kGradePictureSize, kGradePictureSize, kSunColor);
    SetPicture(uikit::kPictureGradeMoon, kGradePictureSize, kGradePictureSize, kMoonColor);
    m_main = std::make_unique<kvwin::Wnd>();
    m_main->CreateEx(0, L"#32770", L"Main stand-in", WS_POPUP | WS_VISIBLE, kMainLeft, kMainTop, kMainWidth, kMainHeight,
                     nullptr);
}

void SingingWindowTest::TearDown() {
    m_main.reset();
    uikit::test::KitWindowTest::TearDown();
}

// The right and bottom edges of the area are not counted, as usual for a RECT.
int CountColor(const QImage* image, const RECT& area, unsigned rgb) {
    // Colours of alpha 0xFE drawn over opaque pixels come out a step darker.
    auto near = [](unsigned a, unsigned b, int shift) {
        // The casts keep the difference signed: 0xFD against 0xFF gives -2 and passes, where
        // unsigned arithmetic would wrap to a huge number.
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        return difference >= -3 && difference <= 3;
    };
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const unsigned pixel = uikit::test::PixelAt(image, x, y);
            // Shifts 16, 8 and 0 compare red, green and blue; the alpha byte at 24 is left out.
            if (near(pixel, rgb, 16) && near(pixel, rgb, 8) && near(pixel, rgb, 0)) ++count;
        }
    }
    return count;
}

}  // namespace singing::test
