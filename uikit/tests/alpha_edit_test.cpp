/*
 * Drives the skinned edits inside a test page and checks what they draw and what text they hold.
 * Open attaches an edit to the page's control, waits for the focus and stops the blink timer;
 * CaretOn then sets the caret's phase by hand. After a redraw, CaretColumn finds the caret in the
 * page's image, and TextEnd supplies the place it is compared with. The last test sends digit keys
 * and checks the resulting text instead of pixels.
 */
#include "uikit/alpha_edit.h"

#include <gtest/gtest.h>

#include <thread>

#include "kvgdi/graphics.h"
#include "kvgdi/region.h"
#include "kvwin/window_api.h"
#include "support/control_page.h"
#include "support/kit_window_fixture.h"
#include "support/kvwin_test_support.h"
#include "support/test_page.h"
#include "uikit/image_res_manager.h"

namespace {

using uikit::test::kEditRect;
using uikit::test::PixelAt;
using uikit::test::Settle;
using uikit::test::TestPage;

// Looks for a light cyan with a middling red: 0x80FFFF passes, while white fails for too much red
// and pure cyan for too little. The top byte is ignored.
bool CaretLike(unsigned pixel) {
    const int red = int((pixel >> 16) & 0xFF);
    const int green = int((pixel >> 8) & 0xFF);
    const int blue = int(pixel & 0xFF);
    return green > 0xC0 && blue > 0xC0 && red > 0x50 && red < 0xC0;
}

// The leftmost column of the page image where the edit's caret is drawn, -1 when none.
int CaretColumn(const QImage* image) {
    // One row through the middle of the edit is enough, as the caret is expected to cross it.
    const int y = (kEditRect.top + kEditRect.bottom) / 2;
    for (int x = kEditRect.left; x < kEditRect.right; ++x) {
        if (CaretLike(PixelAt(image, x, y))) return x;
    }
    return -1;
}

// Where the text before the caret ends, measured as the edit measures it.
float TextEnd(const CAlphaEdit& edit, const std::wstring& text) {
    // The bitmap serves only to measure on and is never compared.
    kvgdi::Bitmap scratch(300, 100);
    kvgdi::Graphics graphics(&scratch);
    kvgdi::StringFormat format;
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetFormatFlags(kvgdi::StringFormatFlagsLineLimit);
    // The range covers the whole text, so the region's right edge is where the text ends. The
    // layout box starts at 0, so callers add kEditRect.left to get a page column.
    const kvgdi::CharacterRange range(0, int(text.size()));
    format.SetMeasurableCharacterRanges(1, &range);
    kvgdi::Region region;
    graphics.MeasureCharacterRanges(text.c_str(), int(text.size()), &edit.GetDrawingFont(),
                                    kvgdi::RectF(0, 0, kvgdi::REAL(kEditRect.right - kEditRect.left),
                                                 kvgdi::REAL(kEditRect.bottom - kEditRect.top)),
                                    &format, 1, &region);
    kvgdi::RectF bounds;
    region.GetBounds(&bounds, &graphics);
    return bounds.GetRight();
}

class SkinnedEdit : public uikit::test::KitWindowTest {
protected:
    void SetUp() override {
        KitWindowTest::SetUp();
        Define(uikit::test::kControlPageDefinition);
        uikit::test::RegisterControlPageTemplate();
    }
    // Shared by both edit classes. The subclassing is put in the page's onInit, where the page and
    // its control are at hand; extraStyle adds to the control's style.
    template <class EditClass>
    void Open(TestPage& page, EditClass& edit, DWORD extraStyle = 0) {
        page.onInit = [&](TestPage& self) {
            // The style goes on before the subclassing, so the edit finds it in place when it is
            // attached.
            if (extraStyle != 0) self.GetDlgItem(uikit::test::kEditId)->ModifyStyle(0, extraStyle);
            ASSERT_TRUE(edit.SubclassDlgItem(uikit::test::kEditId, &self));
            edit.SetBackground(CImageResManager::GetInstance()->GetImage(L"Edit\\ImageBK"));
        };
        ASSERT_TRUE(page.Create());
        page.ShowWindow(SW_SHOW);
        edit.SetFocus();
        // The focus may arrive only after messages are pumped, and the caret tests depend on it.
        ASSERT_TRUE(kvwin::test::PumpUntil([&] { return ::GetFocus() == edit.GetSafeHwnd(); }));
        edit.KillTimer(TIMER_CARET_BLINK);   // the tests set the blink's phase themselves
    }
    // Shows the caret's blink phase.
    static void CaretOn(CAlphaEdit& edit) {
        // One timer message sent by hand stands in for a blink and should turn a hidden caret into
        // a shown one. A caret already shown is left alone, since another blink would hide it.
        if (!edit.CaretShown()) edit.SendMessage(WM_TIMER, TIMER_CARET_BLINK);
        ASSERT_TRUE(edit.CaretShown());
    }
};

TEST_F(SkinnedEdit, DrawsTheCaretAfterTheTextBeforeTheInsertionPoint) {
    TestPage page(L"ControlPage", true, uikit::test::kControlPageTemplate);
    CAlphaEdit edit;
    Open(page, edit);
    struct Case {
        const char* what;
        const wchar_t* text;
        int caret;
        const wchar_t* before;   // null: at the left margin
    };
    // The caret has to follow the insertion point, not the end of the text: position 2 in WWWii is
    // compared with the end of WW.
    const Case cases[] = {
        {"at the end", L"WWW", 3, L"WWW"},
        {"in the middle", L"WWWii", 2, L"WW"},
        {"at the start", L"WWW", 0, nullptr},
        {"in an empty edit", L"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.SetWindowText(c.text);
        edit.SetSel(c.caret, c.caret);
        CaretOn(edit);
        edit.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
        Settle();
        // With nothing before the caret there is no text to measure, so the edit's left margin of
        // 5 pixels is expected.
        const float expected = c.before != nullptr ? kEditRect.left + TextEnd(edit, c.before) : kEditRect.left + 5;
        EXPECT_NEAR(CaretColumn(page.Image()), expected, 2.0);
    }
    // The selection is filled; the text is drawn over the nine-part background.
    edit.SetWindowText(L"WWWW");
    // Selects the second and third of the four letters.
    edit.SetSel(1, 3);
    edit.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    Settle();
    int selected = 0;
    for (int x = kEditRect.left; x < kEditRect.right; ++x) {
        const unsigned pixel = PixelAt(page.Image(), x, (kEditRect.top + kEditRect.bottom) / 2);
        // Counts strongly blue pixels with little red, the selection's fill; white fails for its
        // red.
        selected += (pixel & 0xFF) > 0xE0 && ((pixel >> 16) & 0xFF) < 0x40 ? 1 : 0;
    }
    EXPECT_GT(selected, 5);
    // A pixel just inside the corner still has the background's colour, so the fill has not spread
    // over the whole edit.
    EXPECT_EQ(PixelAt(page.Image(), kEditRect.left + 1, kEditRect.top + 1), uikit::test::kEditColor);
}

// The caret has to be measured against the mask that is drawn, not the text that is stored. The
// second half moves the focus away and expects the caret to go.
TEST_F(SkinnedEdit, APasswordEditPlacesTheCaretAfterTheMaskAndNoFocusMeansNoCaret) {
    TestPage page(L"ControlPage", true, uikit::test::kControlPageTemplate);
    CAlphaEdit edit;
    Open(page, edit, ES_PASSWORD);
    edit.SetWindowText(L"iii");
    edit.SetSel(3, 3);
    CaretOn(edit);
    edit.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    Settle();
    const std::wstring mask(3, edit.GetPasswordChar());
    EXPECT_EQ(edit.DrawnText(), mask);
    EXPECT_NEAR(CaretColumn(page.Image()), kEditRect.left + TextEnd(edit, mask), 2.0);
    // The caret check allows 2 pixels either way, so two ends more than 4 apart cannot both pass
    // for the same column.
    EXPECT_GT(TextEnd(edit, mask), TextEnd(edit, L"iii") + 4);   // so the two cannot be confused

    // Any other control will do; it only has to take the focus from the edit.
    page.GetDlgItem(101)->SetFocus();
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return ::GetFocus() == page.GetDlgItemHandle(101); }));
    edit.SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
    Settle();
    // Here -1 is the wanted result: no caret-coloured pixel in the whole row.
    EXPECT_EQ(CaretColumn(page.Image()), -1);
}

TEST_F(SkinnedEdit, DigitKeysTypeLettersWhenPressedAgainWithinHalfASecond) {
    TestPage page(L"ControlPage", true, uikit::test::kControlPageTemplate);
    CNumMapEdit edit;
    edit.SetKeyMap(PhoneKeyMap());
    Open(page, edit);
    // Three quick presses of one key leave a single character: each repeat replaces the last one,
    // and the third press arrives at b.
    for (wchar_t key : {L'2', L'2', L'2'}) edit.SendMessage(WM_CHAR, key);
    EXPECT_EQ(edit.GetWindowText(), L"b");
    // Longer than the half second, so the next 2 starts a new character instead of changing the b.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    edit.SendMessage(WM_CHAR, L'2');
    // A different key starts a new character at once, without a wait, and a first press types the
    // digit itself.
    edit.SendMessage(WM_CHAR, L'3');
    // A key that is no digit goes in as it is, which completes b23x.
    edit.SendMessage(WM_CHAR, L'x');
    EXPECT_EQ(edit.GetWindowText(), L"b23x");
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    // Replacing characters must leave the insertion point behind the last of the four.
    EXPECT_EQ(end, 4);
}

}  // namespace
