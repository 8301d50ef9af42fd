// The singing view's windows offscreen: the kit's fixture (a definition given as text,
// solid-colour pictures), the singing view's pictures as solid colours too, an
// application object for the shared state, and a stand-in of the main dialog whose
// client area is the player's 800 x 600.
#pragma once

#include <QImage>

#include <memory>
#include <string>

#include "player/karvona_player_app.h"
#include "support/kit_window_fixture.h"
#include "kvwin/wnd.h"

namespace singing::test {

inline constexpr unsigned kSunColor = 0xFFFF0000;
inline constexpr unsigned kMoonColor = 0xFF0000FF;
inline constexpr int kGradePictureSize = 20;
inline constexpr int kMainLeft = 100;
inline constexpr int kMainTop = 50;
inline constexpr int kMainWidth = 800;
inline constexpr int kMainHeight = 600;

class SingingWindowTest : public uikit::test::KitWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A picture of one colour into the store.
    static void SetPicture(const wchar_t* name, int width, int height, unsigned color);

    CKarvonaPlayerApp m_app;
    std::unique_ptr<kvwin::Wnd> m_main;
};

// Pixels of an image that have the colour (alpha ignored, each channel within 3), in a
// rectangle.
int CountColor(const QImage* image, const RECT& area, unsigned rgb);

}  // namespace singing::test
