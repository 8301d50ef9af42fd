// The drop-down list: its rows and choice, which choices tell the parent, the list it
// opens and closes, a parent that refills it while it hears of a choice, and the box it
// draws.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "kvwin/controls.h"
#include "kvwin/keys.h"
#include "kvwin/qt_access.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using kvwin::test::Notices;
using kvwin::test::Panel;
using kvwin::test::PumpFor;
using kvwin::test::SendKey;
using kvwin::test::SendMouse;

constexpr UINT kBoxId = 1034;

Notices Changes(Panel& panel) {
    Notices changes;
    for (const auto& notice : panel.Notifications()) {
        if (notice.second == CBN_SELCHANGE) changes.push_back(notice);
    }
    return changes;
}

TEST(ComboBox, RowsAreInsertedDeletedFoundAndChosenAsTheCbMessagesSay) {
    Panel panel;
    kvwin::ComboBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 110, 32}, &panel, kBoxId));
    EXPECT_EQ(box.GetCurSel(), CB_ERR);
    EXPECT_EQ(box.AddString(L"北京市"), 0);
    EXPECT_EQ(box.AddString(L"Tianjin"), 1);
    // Rows put in at the top, as a list refilled in reverse order is.
    EXPECT_EQ(box.InsertString(0, L"河北省"), 0);
    EXPECT_EQ(box.InsertString(-1, L"山西省"), 3);
    EXPECT_EQ(box.InsertString(9, L"no such row"), CB_ERR);
    ASSERT_EQ(box.GetCount(), 4);
    EXPECT_EQ(box.GetLBText(0), L"河北省");
    EXPECT_EQ(box.GetLBText(7), L"");

    EXPECT_EQ(box.FindStringExact(-1, L"tianjin"), 2);
    EXPECT_EQ(box.FindStringExact(-1, L"Tian"), CB_ERR);
    EXPECT_EQ(box.SelectString(-1, L"Tian"), 2);
    EXPECT_EQ(box.GetCurSel(), 2);
    // A row put in above the chosen one keeps the same row chosen.
    box.InsertString(0, L"内蒙古自治区");
    EXPECT_EQ(box.GetCurSel(), 3);
    EXPECT_EQ(box.GetLBText(box.GetCurSel()), L"Tianjin");
    EXPECT_EQ(box.SetCurSel(9), CB_ERR);
    EXPECT_EQ(box.GetCurSel(), CB_ERR);
    box.SetCurSel(1);
    EXPECT_EQ(box.DeleteString(1), 4);
    EXPECT_EQ(box.GetCurSel(), CB_ERR);
    box.ResetContent();
    EXPECT_EQ(box.GetCount(), 0);
    // The program's own choices tell nobody.
    EXPECT_TRUE(Changes(panel).empty());
}

TEST(ComboBox, KeysAndTypedLettersChooseAndTellTheParentOnlyOfAChange) {
    Panel panel;
    kvwin::ComboBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{10, 10, 110, 32}, &panel, kBoxId));
    for (const wchar_t* row : {L"01", L"02", L"03", L"April", L"august"}) box.AddString(row);
    box.SetFocus();
    QWidget* widget = kvwin::WidgetOf(box.GetSafeHwnd());
    struct Case {
        int key;
        const char* text;
        int selected;
        size_t changes;
    };
    const Case cases[] = {
        {Qt::Key_Down, "", 0, 1},    // nothing chosen: the first row
        {Qt::Key_Down, "", 1, 2},
        {Qt::Key_Up, "", 0, 3},
        {Qt::Key_Up, "", 0, 3},      // already at the top: no change, no notice
        {Qt::Key_End, "", 4, 4},
        {Qt::Key_A, "a", 3, 5},      // the next row after the chosen one that begins with the letter
        {Qt::Key_A, "a", 4, 6},
        {Qt::Key_Home, "", 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SendKey(widget, QEvent::KeyPress, c.key, c.text);
        SendKey(widget, QEvent::KeyRelease, c.key, c.text);
        EXPECT_EQ(box.GetCurSel(), c.selected);
        EXPECT_EQ(Changes(panel).size(), c.changes);
    }
    EXPECT_EQ(Changes(panel).front(), std::make_pair(WORD(kBoxId), CBN_SELCHANGE));
}

TEST(ComboBox, AClickOpensTheListAndARowOrAPressElsewhereClosesIt) {
    Panel panel;
    kvwin::ComboBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 110, 32}, &panel, kBoxId));
    for (int row = 0; row < 30; ++row) box.AddString(std::to_wstring(1900 + row).c_str());
    box.SetCurSel(25);
    QWidget* widget = kvwin::WidgetOf(box.GetSafeHwnd());
    SendMouse(widget, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(box.GetDroppedState());
    EXPECT_EQ(::GetFocus(), box.GetSafeHwnd());
    const HWND list = ::GetCapture();
    ASSERT_NE(list, nullptr);
    RECT boxRect{}, listRect{};
    box.GetWindowRect(&boxRect);
    ::GetWindowRect(list, &listRect);
    EXPECT_EQ(listRect.top, boxRect.bottom);
    EXPECT_EQ(listRect.right - listRect.left, 100);
    const int rowHeight = (listRect.bottom - listRect.top - 2) / kvwin::ComboBox::kVisibleRows;
    ASSERT_GT(rowHeight, 0);

    // The chosen row is scrolled into view at the list's foot; the top row shown is 16.
    QWidget* listWidget = kvwin::WidgetOf(list);
    SendMouse(listWidget, QEvent::MouseButtonPress, QPoint(20, 1 + rowHeight / 2), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(box.GetDroppedState());
    EXPECT_EQ(box.GetCurSel(), 16);
    const Notices expected{{kBoxId, CBN_DROPDOWN}, {kBoxId, CBN_SELCHANGE}, {kBoxId, CBN_SELENDOK}, {kBoxId, CBN_CLOSEUP}};
    Notices seen;
    for (const auto& notice : panel.Notifications()) {
        if (notice.second != CBN_SETFOCUS) seen.push_back(notice);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(::GetCapture(), nullptr);

    // Opened again, a press outside the list closes it without a choice.
    panel.Log().clear();
    box.ShowDropDown(TRUE);
    ASSERT_TRUE(box.GetDroppedState());
    listWidget = kvwin::WidgetOf(::GetCapture());
    ASSERT_NE(listWidget, nullptr);
    SendMouse(listWidget, QEvent::MouseButtonPress, QPoint(-30, -30), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(box.GetDroppedState());
    EXPECT_EQ(box.GetCurSel(), 16);
    EXPECT_TRUE(Changes(panel).empty());
    PumpFor(20);   // the closed list is deleted by the box's next message
}

// A parent that refills the box while it hears of the choice (a province chosen refills
// the cities): the list that was clicked must survive its own click.
TEST(ComboBox, AParentThatRefillsTheBoxOnAChoiceFromTheListIsSafe) {
    Panel panel;
    kvwin::ComboBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 110, 32}, &panel, kBoxId));
    for (const wchar_t* row : {L"a", L"b", L"c"}) box.AddString(row);
    panel.SetHandler([&box](UINT message, WPARAM wParam, LPARAM, LRESULT*) {
        if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
            box.ResetContent();
            box.AddString(L"refilled");
            box.SetCurSel(0);
        }
        return false;
    });
    box.ShowDropDown(TRUE);
    QWidget* listWidget = kvwin::WidgetOf(::GetCapture());
    ASSERT_NE(listWidget, nullptr);
    RECT listRect{};
    ::GetWindowRect(::GetCapture(), &listRect);
    SendMouse(listWidget, QEvent::MouseButtonPress, QPoint(5, listRect.bottom - listRect.top - 4), Qt::LeftButton,
              Qt::LeftButton);
    PumpFor(20);
    EXPECT_FALSE(box.GetDroppedState());
    EXPECT_EQ(box.GetCount(), 1);
    EXPECT_EQ(box.GetLBText(box.GetCurSel()), L"refilled");
}

TEST(ComboBox, TheBoxShowsTheChosenRowAndItsArrow) {
    Panel panel;
    kvwin::ComboBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 110, 32}, &panel, kBoxId));
    QWidget* widget = kvwin::WidgetOf(box.GetSafeHwnd());
    auto inkIn = [widget](QRect area) {
        const QImage image = widget->grab().toImage();
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) ink += qGray(image.pixel(x, y)) < 128;
        }
        return ink;
    };
    const QRect textArea(3, 3, 70, 16);
    const QRect arrowArea(86, 6, 12, 10);
    box.AddString(L"摩羯座");
    EXPECT_EQ(inkIn(textArea), 0);
    EXPECT_GT(inkIn(arrowArea), 0);
    box.SetCurSel(0);
    EXPECT_GT(inkIn(textArea), 0);
}

}  // namespace
