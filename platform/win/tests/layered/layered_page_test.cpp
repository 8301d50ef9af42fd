// A skinned page as the programs build one: the page draws into a memory image, its
// controls draw themselves into the same image through the page, and the page presents
// the image. The window shows that image, not the controls' own painting, and a new frame
// sends no control a paint message (which would start another frame, and so on).
#include <gtest/gtest.h>

#include "kvgdi/graphics.h"
#include "kvgdi/memory_dc.h"
#include "kvwin/controls.h"
#include "kvwin/layered.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "layered/layered_support.h"
#include "support/kvwin_test_support.h"
#include "support/pixels.h"

namespace {

using kvgdi::test::AreaIs;
using kvwin::test::PerPixelAlpha;
using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::Shown;

// The kit's painting protocol between a page and its controls.
constexpr UINT kLayeredRedraw = 5123;
constexpr UINT kPaintParentBackground = 5124;
constexpr UINT kRedrawAll = 5125;

struct ParentBackground {
    HDC dc;
    RECT rect;   // the control's window rectangle; the page makes it client coordinates
};

constexpr kvgdi::ARGB kPageBackground = 0x80FF0000;   // translucent red
constexpr uint32_t kPageBackgroundStored = 0x80800000;
constexpr kvgdi::ARGB kControlFace = 0xFF00FF00;
constexpr kvgdi::ARGB kPageFooter = 0xFF0000FF;

class TestPage : public kvwin::Wnd {
public:
    int presents = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_SIZE:
            m_image.Destroy();
            m_image.Create(nullptr, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
            return 0;
        case kRedrawAll: {
            kvgdi::Graphics page(m_image.GetDC());
            page.Clear(kvgdi::Color(kPageBackground));
            // The controls draw while the page's Graphics is open: one painter serves both.
            for (HWND child = ::GetWindow(*this, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                ::SendMessage(child, kLayeredRedraw, 0, 0);
            kvgdi::SolidBrush footer{kvgdi::Color(kPageFooter)};
            page.FillRectangle(&footer, 0, 50, 100, 10);
            PostMessage(kLayeredRedraw);
            return 0;
        }
        case kPaintParentBackground: {
            auto* record = reinterpret_cast<ParentBackground*>(wParam);
            if (!record) return -1;
            ScreenToClient(&record->rect);
            kvgdi::Graphics background(m_image.GetDC());
            background.SetClip(kvgdi::Rect(record->rect.left, record->rect.top, record->rect.right - record->rect.left,
                                           record->rect.bottom - record->rect.top));
            background.Clear(kvgdi::Color(kPageBackground));
            record->dc = m_image.GetDC();
            return 0;
        }
        case kLayeredRedraw: {
            ++presents;
            RECT rect{};
            GetWindowRect(&rect);
            const POINT place{rect.left, rect.top};
            const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
            const POINT origin{0, 0};
            const BLENDFUNCTION blend = PerPixelAlpha();
            UpdateLayeredWindow(*this, nullptr, &place, &size, m_image.GetDC(), &origin, 0, &blend, ULW_ALPHA);
            return 0;
        }
        case WM_ERASEBKGND:
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            ::BeginPaint(*this, &paint);
            ::EndPaint(*this, &paint);
            return 0;
        }
        default:
            return Wnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    kvgdi::MemoryDc m_image;
};

// A button that paints as a push button and then draws its face into its page's image.
class TestSkinButton : public kvwin::Button {
public:
    int paints = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            ++paints;
            Default();
            SendMessage(kLayeredRedraw);
            return 0;
        }
        if (message != kLayeredRedraw) return Button::WindowProc(message, wParam, lParam);
        ParentBackground record{nullptr, {}};
        GetWindowRect(&record.rect);
        ::SendMessage(::GetParent(*this), kPaintParentBackground, reinterpret_cast<WPARAM>(&record), 0);
        if (record.dc && (GetStyle() & WS_VISIBLE)) {
            kvgdi::Graphics face(record.dc);
            face.TranslateTransform(static_cast<kvgdi::REAL>(record.rect.left), static_cast<kvgdi::REAL>(record.rect.top));
            face.SetClip(kvgdi::Rect(0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top));
            kvgdi::SolidBrush brush{kvgdi::Color(kControlFace)};
            face.FillRectangle(&brush, -5, -5, 100, 100);
        }
        ::PostMessage(::GetParent(*this), kLayeredRedraw, 0, 0);
        return 0;
    }
};

TEST(LayeredPage, ShowsWhatItsControlsDrawIntoItsImageAndNoFrameRepaintsThem) {
    TestPage page;
    ASSERT_TRUE(page.CreateEx(WS_EX_LAYERED, L"TestPage", L"", WS_POPUP, 30, 40, 100, 60, nullptr));
    TestSkinButton button;
    ASSERT_TRUE(button.Create(L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 50, 30}, &page, 101));
    page.ShowWindow(SW_SHOWNA);
    page.PostMessage(kRedrawAll);
    ASSERT_TRUE(PumpUntil([&] { return page.presents > 0 && button.paints > 0; }));
    PumpFor(100);

    const QImage shown = Shown(page);
    EXPECT_TRUE(AreaIs(shown, QRect(10, 10, 40, 20), kControlFace)) << "the button's face from the page's image";
    EXPECT_TRUE(AreaIs(shown, QRect(60, 0, 40, 50), kPageBackgroundStored));
    EXPECT_TRUE(AreaIs(shown, QRect(0, 50, 100, 10), kPageFooter)) << "the page's Graphics drew on after the button's";

    // Settled: frames come only when something asks for them.
    const int paints = button.paints;
    int presents = page.presents;
    PumpFor(200);
    EXPECT_EQ(page.presents, presents) << "frames keep coming by themselves";
    page.PostMessage(kRedrawAll);
    ASSERT_TRUE(PumpUntil([&] { return page.presents > presents; }));
    PumpFor(100);
    EXPECT_EQ(button.paints, paints) << "a new frame sent the button a paint message";

    // The button's own invalidation still reaches it, once, and what it paints itself
    // stays under the frame (the grab paints it while the invalidation is pending).
    presents = page.presents;
    button.Invalidate();
    EXPECT_TRUE(AreaIs(Shown(page), QRect(10, 10, 40, 20), kControlFace));
    ASSERT_TRUE(PumpUntil([&] { return button.paints > paints && page.presents > presents; }));
    PumpFor(100);
    EXPECT_EQ(button.paints, paints + 1);
}

}  // namespace
