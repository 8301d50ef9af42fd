// Tool tips: the tool's text after the delay, in the tip's colours, hidden by a press,
// for window tools that subclass and for rectangle tools that are relayed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include <vector>

#include "kvwin/controls.h"
#include "kvwin/qt_access.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::Panel;
using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::SendMouse;

TEST(ToolTip, ShowsTheToolTextAfterTheDelayAndHidesOnAPress) {
    Panel panel;
    kvwin::Button shop;
    ASSERT_TRUE(shop.Create(L"Shop", WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 90, 40}, &panel, 108));
    kvwin::ToolTip tip;
    ASSERT_TRUE(tip.Create(&panel, TTS_ALWAYSTIP));
    ASSERT_TRUE(tip.AddTool(&shop, L"进入商城"));
    tip.SetDelayTime(30);
    tip.SetTipBkColor(RGB(0x26, 0x23, 0x21));
    tip.SetTipTextColor(RGB(0x66, 0xFF, 0xFF));
    QWidget* widget = kvwin::WidgetOf(shop.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    // The tool was added with TTF_SUBCLASS: the tip sees the button's moves by itself.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(widget, &enter);
    SendMouse(widget, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(tip.ShownText(), L"");
    ASSERT_TRUE(PumpUntil([&] { return !tip.ShownText().empty(); }, 2000));
    EXPECT_EQ(tip.ShownText(), L"进入商城");
    EXPECT_TRUE(tip.IsWindowVisible());
    QWidget* tipWidget = kvwin::WidgetOf(tip.GetSafeHwnd());
    ASSERT_NE(tipWidget, nullptr);
    EXPECT_EQ(tipWidget->grab().toImage().pixelColor(2, 2), QColor(0x26, 0x23, 0x21));
    tip.UpdateTipText(L"进行充值", &shop);
    EXPECT_EQ(tip.ShownText(), L"进行充值");
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(tip.ShownText(), L"");
    EXPECT_FALSE(tip.IsWindowVisible());
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    // An inactive tip shows nothing.
    tip.Activate(FALSE);
    SendMouse(widget, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::NoButton);
    PumpFor(80);
    EXPECT_EQ(tip.ShownText(), L"");
}

TEST(ToolTip, RelayedMessagesOfARectangleToolShowItsText) {
    Panel panel;
    kvwin::ToolTip tip;
    ASSERT_TRUE(tip.Create(&panel, TTS_ALWAYSTIP));
    const RECT area{100, 100, 200, 150};
    ASSERT_TRUE(tip.AddTool(&panel, L"song", &area, 1, 0));
    tip.SetDelayTime(20);
    QWidget* widget = kvwin::WidgetOf(panel.GetSafeHwnd());
    ASSERT_NE(widget, nullptr);
    // The page relays moves itself, as the skinned buttons do.
    SendMouse(widget, QEvent::MouseMove, QPoint(120, 120), Qt::NoButton, Qt::NoButton);
    MSG move{panel.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(120, 120), 0, {}};
    tip.RelayEvent(&move);
    ASSERT_TRUE(PumpUntil([&] { return !tip.ShownText().empty(); }, 2000));
    EXPECT_EQ(tip.ShownText(), L"song");
    MSG outside{panel.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {}};
    tip.RelayEvent(&outside);
    EXPECT_EQ(tip.ShownText(), L"");
}

}  // namespace
