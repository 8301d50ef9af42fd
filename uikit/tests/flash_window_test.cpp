#include "uikit/flash_window.h"

#include <gtest/gtest.h>

#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "kvwin/wnd.h"

namespace {

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassName(window, name, 64);
    return name;
}

TEST(FlashWindow, ReplacesTheHoldersWindowWithATopmostMovieWindowThatGoesWithItsOwner) {
    kvwin::Wnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"", WS_POPUP, 0, 0, 200, 200, nullptr));
    HWND holder = nullptr;
    CreateFlashWindow(RECT{118, 113, 218, 213}, owner, holder, L"/movies/wait.swf");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(ClassOf(holder), kFlashWindowClass);
    EXPECT_EQ(FlashWindowMovie(holder), L"/movies/wait.swf");
    const DWORD exStyle = DWORD(::GetWindowLong(holder, GWL_EXSTYLE));
    EXPECT_NE(exStyle & WS_EX_LAYERED, 0u);
    EXPECT_NE(exStyle & WS_EX_TOPMOST, 0u);
    EXPECT_NE(exStyle & WS_EX_TRANSPARENT, 0u);   // shows nothing, so takes no clicks
    EXPECT_TRUE(::IsWindowVisible(holder));
    RECT placed{};
    ::GetWindowRect(holder, &placed);
    EXPECT_EQ(placed.left, 118);
    EXPECT_EQ(placed.top, 113);
    EXPECT_EQ(placed.right, 218);
    EXPECT_EQ(placed.bottom, 213);
    EXPECT_EQ(kvwin::Wnd::FromHandle(holder)->GetOwner(), &owner);

    // A second movie destroys the first window; other windows have no movie.
    const HWND first = holder;
    CreateFlashWindow(RECT{0, 0, 496, 245}, nullptr, holder, L"/movies/intro.swf");
    EXPECT_FALSE(::IsWindow(first));
    ASSERT_TRUE(::IsWindow(holder));
    EXPECT_EQ(FlashWindowMovie(holder), L"/movies/intro.swf");
    EXPECT_EQ(FlashWindowMovie(owner), L"");

    // Owned movie windows go with their owner (and delete themselves, which the leak checks see).
    CreateFlashWindow(RECT{0, 0, 10, 10}, owner, holder, L"");
    ASSERT_TRUE(::IsWindow(holder));
    owner.DestroyWindow();
    EXPECT_FALSE(::IsWindow(holder));
}

}  // namespace
