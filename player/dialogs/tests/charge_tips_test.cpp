// The charge tip's box: a click checks it (and the tip will not be shown again), a second
// click clears it (and it will).
#include <gtest/gtest.h>

#include "dialogs/charge_dialogs.h"
#include "support/dialogs_fixture.h"

namespace {

using dialogs_test::DialogsTest;

constexpr QRgb kMark = 0xFF2EC4D6;   // the check mark's stroke

int MarkInk(const QImage& image, const RECT& box) {
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) ink += image.valid(x, y) && image.pixel(x, y) == kMark ? 1 : 0;
    return ink;
}

TEST_F(DialogsTest, TheChargeTipsBoxTurnsTheTipOffAndOnAgain) {
    CChargeTips tips(L"CChargeTips", nullptr);
    ASSERT_TRUE(tips.Create(CChargeTips::kTemplate, nullptr));
    tips.ShowWindow(SW_SHOW);
    Settle();
    const UIStringDef* item = tips.FindString(5006);
    ASSERT_NE(item, nullptr);
    const RECT box{item->rect.left - 28, item->rect.top, item->rect.left, item->rect.top + 28};
    const HWND window = tips.GetSafeHwnd();
    EXPECT_EQ(MarkInk(Shown(window), box), 0);
    ASSERT_EQ(Main().m_bAskCharge, 1);

    ClickAt(window, box.left + 14, box.top + 12);
    Settle();
    EXPECT_EQ(tips.Checked(), 1);
    EXPECT_EQ(Main().m_bAskCharge, 0);
    EXPECT_GT(MarkInk(Shown(window), box), 10);

    ClickAt(window, box.left + 14, box.top + 12);
    Settle();
    EXPECT_EQ(tips.Checked(), 0);
    EXPECT_EQ(Main().m_bAskCharge, 1);
    EXPECT_EQ(MarkInk(Shown(window), box), 0);

    // A click beside the box changes nothing.
    ClickAt(window, box.right + 40, box.top + 12);
    Settle();
    EXPECT_EQ(tips.Checked(), 0);
}

}  // namespace
