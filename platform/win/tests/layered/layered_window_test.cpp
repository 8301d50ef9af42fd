// Layered windows on their own thread: the presented picture with its alpha at the
// presented place, what UpdateLayeredWindow refuses, colour keys over native edits, and
// the style set after the first show.
#include <gtest/gtest.h>

#include <QWidget>

#include "kvgdi/gdi.h"
#include "kvwin/controls.h"
#include "kvwin/layered.h"
#include "kvwin/qt_access.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "layered/layered_support.h"
#include "support/kvwin_test_support.h"
#include "support/pixels.h"

namespace {

using kvgdi::test::AreaIs;
using kvgdi::test::Stored;
using kvwin::test::FillPicture;
using kvwin::test::PerPixelAlpha;
using kvwin::test::RecordingWnd;
using kvwin::test::Shown;

constexpr uint32_t kOpaqueRed = 0xFFFF0000;
constexpr uint32_t kHalfBlue = 0x80000080;   // blue at alpha 128, stored premultiplied
constexpr uint32_t kGreenAround = 0xFF00FF00;

// A 100 x 50 picture whose part at (20, 10), 60 x 30, has three bands: opaque red, half
// blue, clear. Green lies around the part and must never show.
uint32_t BandsPixel(int x, int y) {
    // The upper bounds are exclusive: the part covers x 20 to 79 and y 10 to 39, which is exactly
    // what a present from (20, 10) with size 60 x 30 takes. A wrong origin would bring green into
    // the window.
    if (x < 20 || x >= 80 || y < 10 || y >= 40) return kGreenAround;
    if (x < 40) return kOpaqueRed;
    if (x < 60) return kHalfBlue;
    return 0;
}

::testing::AssertionResult ShowsBands(HWND hwnd) {
    const QImage shown = Shown(hwnd);
    // The size is checked first, so that a window of the wrong size is reported as such and not as
    // a wrong band.
    if (shown.size() != QSize(60, 30)) return ::testing::AssertionFailure() << "the window is not 60 x 30";
    // Bands in window coordinates: picture column 40, less the origin's 20, is window column 20,
    // where half blue starts. The last value is 0u because the list needs every pair to have the
    // same type.
    for (const auto& [area, value] : {std::pair{QRect(0, 0, 20, 30), kOpaqueRed}, std::pair{QRect(20, 0, 20, 30), kHalfBlue},
                                      std::pair{QRect(40, 0, 20, 30), 0u}}) {
        ::testing::AssertionResult result = AreaIs(shown, area, value);
        // The first band that differs ends the check and hands back its own message.
        if (!result) return result;
    }
    return ::testing::AssertionSuccess();
}

TEST(LayeredWindow, ShowsThePresentedPictureWithItsAlphaAtThePresentedPlace) {
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(WS_EX_LAYERED, L"TestLayered", L"", WS_POPUP, 10, 10, 50, 40, nullptr));
    window.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(AreaIs(Shown(window), QRect(0, 0, 50, 40), 0)) << "before the first present the window shows nothing";

    kvgdi::MemoryDc picture;
    FillPicture(picture, 100, 50, &BandsPixel);
    const POINT place{120, 90};
    const SIZE size{60, 30};
    const POINT from{20, 10};
    const BLENDFUNCTION blend = PerPixelAlpha();
    // The window was created at (10, 10) with 50 x 40, so the place and the size must both come
    // from this call: right is 120 + 60 = 180, bottom 90 + 30 = 120.
    ASSERT_TRUE(UpdateLayeredWindow(window, nullptr, &place, &size, picture.GetDC(), &from, 0, &blend, ULW_ALPHA));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<LONG>{120, 90, 180, 120}));
    // The widget is checked besides the window rectangle, since the two could disagree about where
    // the window stands.
    EXPECT_EQ(kvwin::WidgetOf(window)->geometry(), QRect(120, 90, 60, 30));
    EXPECT_TRUE(ShowsBands(window));

    // Without a picture the window only moves, and keeps showing the one it has.
    const POINT elsewhere{5, 6};
    // Size and source are both null here. A size without a source is refused, as the table in the
    // next test shows.
    ASSERT_TRUE(UpdateLayeredWindow(window, nullptr, &elsewhere, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(kvwin::WidgetOf(window)->geometry(), QRect(5, 6, 60, 30));
    EXPECT_TRUE(ShowsBands(window));
}

TEST(UpdateLayeredWindow, RefusesWhatWindowsRefusesAndKeepsThePictureShown) {
    RecordingWnd layered;
    RecordingWnd plain;
    ASSERT_TRUE(layered.CreateEx(WS_EX_LAYERED, L"TestLayered", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 30, nullptr));
    ASSERT_TRUE(plain.CreateEx(0, L"TestPlain", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 30, nullptr));
    HWND stale;
    {
        // The inner block ends this window's life, so that stale keeps the handle of a window that
        // no longer exists.
        RecordingWnd gone;
        gone.CreateEx(WS_EX_LAYERED, L"TestGone", L"", WS_POPUP, 0, 0, 60, 30, nullptr);
        stale = gone.GetSafeHwnd();
    }
    kvgdi::MemoryDc picture;
    FillPicture(picture, 100, 50, &BandsPixel);
    const SIZE size{60, 30};
    const POINT from{20, 10};
    const BLENDFUNCTION blend = PerPixelAlpha();
    // This present succeeds and gives the window a picture to keep. Each case below changes one
    // argument of this call, so a refusal can be put down to that argument alone.
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, nullptr, &size, picture.GetDC(), &from, 0, &blend, ULW_ALPHA));

    const SIZE empty{0, 30};
    // 50 + 60 = 110 passes the picture's width of 100, while 10 + 30 = 40 stays within its height
    // of 50, so only the horizontal reach is wrong.
    const POINT tooFarRight{50, 10};
    struct Case {
        const char* name;
        HWND hwnd;
        const SIZE* size;
        HDC source;
        const POINT* from;
        const BLENDFUNCTION* blend;
        DWORD flags;
    };
    const HDC dc = picture.GetDC();
    const Case cases[] = {
        {"a window that is not layered", plain, &size, dc, &from, &blend, ULW_ALPHA},
        {"a destroyed window", stale, &size, dc, &from, &blend, ULW_ALPHA},
        {"alpha blending without a blend function", layered, &size, dc, &from, nullptr, ULW_ALPHA},
        {"an unknown flag", layered, &size, dc, &from, &blend, ULW_ALPHA | 0x8},
        {"an empty size", layered, &empty, dc, &from, &blend, ULW_ALPHA},
        {"a new size without a picture", layered, &size, nullptr, &from, &blend, ULW_ALPHA},
        {"a part reaching past the source", layered, &size, dc, &tooFarRight, &blend, ULW_ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(UpdateLayeredWindow(c.hwnd, nullptr, nullptr, c.size, c.source, c.from, 0, c.blend, c.flags));
    }
    // Checked after all the refusals: a call that failed but had already changed the size or the
    // picture would show up here.
    EXPECT_TRUE(ShowsBands(layered));
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 255, LWA_ALPHA));

    // Once its attributes are set, a window shows its own painting and takes no presents
    // until its style is set again.
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0, 255, LWA_ALPHA));
    // The same arguments succeeded above, so what refuses them now is the attributes call,
    // although alpha 255 fades nothing.
    EXPECT_FALSE(UpdateLayeredWindow(layered, nullptr, nullptr, &size, picture.GetDC(), &from, 0, &blend, ULW_ALPHA));
    // The first argument removes style bits and the second adds them. The style has to go and come
    // back, as it is still set at this point.
    layered.ModifyStyleEx(WS_EX_LAYERED, 0);
    layered.ModifyStyleEx(0, WS_EX_LAYERED);
    EXPECT_TRUE(UpdateLayeredWindow(layered, nullptr, nullptr, &size, picture.GetDC(), &from, 0, &blend, ULW_ALPHA));
    EXPECT_TRUE(ShowsBands(layered));
}

// The lobby's overlay: a magenta dialog background keyed out, two white edits over it.
TEST(ColourKeyedWindow, HidesItsKeyColourAndShowsItsNativeEditsOverIt) {
    const HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    // One step of red away from the key, to show that the key is matched exactly and not by
    // nearness.
    const HBRUSH nearMagenta = CreateSolidBrush(RGB(254, 0, 255));
    RecordingWnd overlay;
    // The handler uses both brushes by reference, so they must live until the last grab of this
    // window.
    overlay.SetHandler([&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != WM_ERASEBKGND) return false;
        const HDC dc = reinterpret_cast<HDC>(wParam);
        const RECT all{0, 0, 200, 63};
        const RECT square{150, 5, 170, 25};
        FillRect(dc, &all, magenta);
        FillRect(dc, &square, nearMagenta);
        *result = TRUE;
        return true;
    });
    ASSERT_TRUE(overlay.CreateEx(WS_EX_LAYERED, L"TestOverlay", L"", WS_POPUP, 75, 195, 200, 63, nullptr));
    // The key is set and the edit created while the window is still hidden, so its first showing
    // already has both.
    ASSERT_TRUE(SetLayeredWindowAttributes(overlay, RGB(255, 0, 255), 0, LWA_COLORKEY));
    kvwin::Edit account;
    ASSERT_TRUE(account.Create(WS_CHILD | WS_VISIBLE, RECT{0, 43, 200, 63}, &overlay, 1053));
    overlay.ShowWindow(SW_SHOWNA);

    const QImage shown = Shown(overlay);
    // The area stops short of the square at x 150 and the edit at y 43, so it holds nothing but
    // key colour, which must come out fully clear.
    EXPECT_TRUE(AreaIs(shown, QRect(0, 0, 140, 40), 0));
    EXPECT_TRUE(AreaIs(shown, QRect(150, 5, 20, 20), 0xFFFE00FF)) << "only the key colour itself vanishes";
    // The edit covers y 43 to 62. The sampled area lies 5 pixels inside its top and bottom and 10
    // inside its right side, away from the edges.
    EXPECT_TRUE(AreaIs(shown, QRect(100, 48, 90, 10), 0xFFFFFFFF)) << "the edit is drawn over the keyed window";

    // A constant alpha in place of the key: the whole window fades and magenta shows.
    ASSERT_TRUE(SetLayeredWindowAttributes(overlay, 0, 128, LWA_ALPHA));
    // The flags now name only the alpha, and 128 / 255 is about 0.502. It is held as the opacity
    // of the whole window, so the grab below still reads opaque magenta at a point that was clear
    // under the key.
    EXPECT_NEAR(kvwin::WidgetOf(overlay)->windowOpacity(), 128 / 255.0, 0.01);
    EXPECT_EQ(Stored(Shown(overlay), 10, 10), 0xFFFF00FFu);
    DeleteObject(magenta);
    DeleteObject(nearMagenta);
}

// The programs set the style before the first show; a window that gets it later still
// becomes translucent (its native window is made again), and gives it back.
TEST(LayeredWindow, TakesTheStyleAfterTheFirstShowAndGivesItBack) {
    const HBRUSH slate = CreateSolidBrush(RGB(10, 20, 30));
    RecordingWnd window;
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != WM_ERASEBKGND) return false;
        const RECT all{0, 0, 40, 30};
        FillRect(reinterpret_cast<HDC>(wParam), &all, slate);
        *result = TRUE;
        return true;
    });
    ASSERT_TRUE(window.CreateEx(0, L"TestLate", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr));
    QWidget* widget = kvwin::WidgetOf(window);
    // The native window must exist before the style changes, or the test would only repeat the
    // case of a style set before the first show.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return widget->testAttribute(Qt::WA_WState_Created); }));
    // RGB(10, 20, 30) is 0A, 14, 1E in hexadecimal, stored with full alpha in front.
    EXPECT_EQ(Stored(Shown(window), 5, 5), 0xFF0A141Eu);

    window.ModifyStyleEx(0, WS_EX_LAYERED);
    // Making the native window again must not leave the widget hidden.
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->testAttribute(Qt::WA_TranslucentBackground));
    kvgdi::MemoryDc picture;
    FillPicture(picture, 40, 30, [](int, int) { return kHalfBlue; });
    const BLENDFUNCTION blend = PerPixelAlpha();
    // With no place, size or origin given, the window stays where it is and takes the picture at
    // its own 40 x 30, which is why the picture is made to that size.
    ASSERT_TRUE(UpdateLayeredWindow(window, nullptr, nullptr, nullptr, picture.GetDC(), nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_TRUE(AreaIs(Shown(window), QRect(0, 0, 40, 30), kHalfBlue));

    window.ModifyStyleEx(WS_EX_LAYERED, 0);
    EXPECT_TRUE(widget->isVisible());
    // The call is the one that succeeded above; without the style it is refused, and the half blue
    // picture must not remain in the grab that follows.
    EXPECT_FALSE(UpdateLayeredWindow(window, nullptr, nullptr, nullptr, picture.GetDC(), nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_TRUE(AreaIs(Shown(window), QRect(0, 0, 40, 30), 0xFF0A141E)) << "the window shows its own painting again";
    // The erase handler fills with this brush, so it is deleted only after the last grab.
    DeleteObject(slate);
}

}  // namespace
