/*
 * Checks CKarvoFoundationDlg, a dialog that takes its place, buttons, control placements and texts
 * from an XML definition looked up by window name. Each test puts a definition in force with
 * Define, then creates a RecordingFoundation and compares its windows, painted pixels, clicks or
 * commands with what the XML asks for. Definition, image store and accelerator table are shared
 * state outside the dialog, so they are set before the step that reads them. Problems with a
 * definition show up in Messages. Coordinates in the XML are scaled by 0.625.
 */
#include "uikit/foundation_dialog.h"

#include <gtest/gtest.h>

#include "kvgdi/memory_dc.h"
#include "kvwin/accel.h"
#include "kvwin/controls.h"
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "support/kit_window_fixture.h"
#include "support/pixels.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"
#include "uikit/skin_button.h"

namespace {

using uikit::test::KitWindowTest;
using uikit::test::PixelAt;

constexpr UINT kFoundationTemplate = 7101;

// Records at two points of the same path. OnCommand notes the low word of each command and passes
// it on to the base class, which decides whether OnButtonClick is called; clicks is therefore the
// filtered list and commands the full one.
class RecordingFoundation : public CKarvoFoundationDlg {
public:
    using CKarvoFoundationDlg::CKarvoFoundationDlg;
    void OnButtonClick(int id) override { clicks.push_back(id); }
    std::vector<int> clicks;
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CKarvoFoundationDlg::OnCommand(wParam, lParam);
    }
};

// Holds the odd cases next to the plain ones: button 7 names a picture the store lacks, placement
// 2999 has no control, and string 1001 is not to be shown. The rectangles are multiples of 8, so
// 0.625 of them comes out whole.
const char* const kDialogDefinition = R"(<CDlgOkCancel>
    <BACKGROUND IMAGEF="Page\BK" LEFT="16" TOP="32" WIDTH="640" HEIGHT="320" CONTENT="Title"/>
    <BUTTON RESID="3" CONTENT="three" LEFT="16" TOP="200" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="101" LEFT="200" TOP="200" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="7" LEFT="400" TOP="200" WIDTH="160" HEIGHT="64" NORMAL_IMAGE_RESID="Missing"/>
    <OTHERCONTROL RESID="2001" LEFT="16" TOP="8" WIDTH="320" HEIGHT="48" CONTENT="placed"/>
    <OTHERCONTROL RESID="2999" LEFT="1" TOP="1" WIDTH="1" HEIGHT="1"/>
    <STRING RESID="1000" CONTENT="中文" LEFT="320" TOP="96" WIDTH="320" HEIGHT="80" SIZEFONT="40" RED="255" GREEN="255" BLUE="0" BISSHOW="1"/>
    <STRING RESID="1001" CONTENT="hidden" LEFT="320" TOP="0" WIDTH="320" HEIGHT="80" SIZEFONT="40" RED="255" BISSHOW="0"/>
  </CDlgOkCancel>)";

// Supplies control 2001 for the definition to move. The sizes given here are only starting values:
// the tests expect the window at 400 x 200 and the control at 200 x 30.
void RegisterFoundationTemplate() {
    kvwin::DialogTemplate dialog;
    dialog.style = WS_POPUP;
    dialog.width = 50;
    dialog.height = 50;
    dialog.controls = {{L"Static", 2001, L"", WS_VISIBLE, 0, 0, 10, 10}};
    kvwin::RegisterDialogTemplate(kFoundationTemplate, dialog);
}

class FoundationDialog : public KitWindowTest {};

TEST_F(FoundationDialog, BuildsItsWindowButtonsAndPlacementsFromTheDefinition) {
    Define(kDialogDefinition);
    RegisterFoundationTemplate();
    RecordingFoundation dialog(kFoundationTemplate, L"CDlgOkCancel", nullptr);
    ASSERT_TRUE(dialog.Create());
    RECT window{};
    dialog.GetWindowRect(&window);
    // 0.625 of the BACKGROUND values: 16 becomes 10, 32 becomes 20, 640 becomes 400 and 320
    // becomes 200.
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.top, 20);
    EXPECT_EQ(window.right - window.left, 400);
    EXPECT_EQ(window.bottom - window.top, 200);
    // Button 7 is expected as well: a missing picture does not keep the button from being made,
    // and nothing is reported for it.
    for (int id : {3, 101, 7}) {
        kvwin::Wnd* button = dialog.GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_NE(dynamic_cast<CxSkinButton*>(button), nullptr);
        EXPECT_NE(button->GetStyle() & WS_VISIBLE, 0u);
    }
    RECT three{};
    dialog.GetDlgItem(3)->GetWindowRect(&three);
    // GetWindowRect gives screen coordinates, while the definition places buttons inside the
    // window. For button 3 the right edge is (16 + 160) * 0.625 = 110 and the bottom (200 + 64) *
    // 0.625 = 165.
    dialog.ScreenToClient(&three);
    EXPECT_EQ(three.left, 10);
    EXPECT_EQ(three.top, 125);
    EXPECT_EQ(three.right, 110);
    EXPECT_EQ(three.bottom, 165);
    // The smallest id has the focus and is the focus grid's default.
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(::GetFocus(), dialog.GetDlgItemHandle(3));
    EXPECT_EQ(dialog.FocusGrid().GetFocusId(), 3);
    // The template's control is moved and given its text; a placement of no control is passed over.
    kvwin::Wnd* placed = dialog.GetDlgItem(2001);
    RECT control{};
    placed->GetWindowRect(&control);
    dialog.ScreenToClient(&control);
    EXPECT_EQ(control.left, 10);
    EXPECT_EQ(control.right, 210);
    EXPECT_EQ(control.bottom, 35);
    EXPECT_EQ(placed->GetWindowText(), L"placed");
    ASSERT_NE(dialog.FindString(1000), nullptr);
    EXPECT_EQ(dialog.FindString(1000)->text, L"中文");
    EXPECT_EQ(dialog.FindString(55), nullptr);
    EXPECT_TRUE(Messages().empty());

    // Buttons click into OnButtonClick; other command ids do not.
    for (WPARAM id : {WPARAM(101), WPARAM(10), WPARAM(5000), WPARAM(9), WPARAM(5001)}) dialog.SendMessage(WM_COMMAND, id);
    EXPECT_EQ(dialog.clicks, (std::vector<int>{101, 10, 5000}));
}

TEST_F(FoundationDialog, AWindowWithoutButtonsKeepsAllBitsAsItsDefaultIdAndAMissingDefinitionIsReported) {
    Define("<Plain><BACKGROUND WIDTH=\"160\" HEIGHT=\"160\"/></Plain><Empty/>");
    RecordingFoundation plain(0, L"Plain", nullptr);
    ASSERT_TRUE(plain.Create());
    // With no button there is no smallest id to take, so the default stays at all bits set, which
    // reads as -1.
    EXPECT_EQ(plain.FocusGrid().GetFocusId(), -1);
    EXPECT_TRUE(Messages().empty());
    // An element without content is treated like one that is not there.
    for (const wchar_t* name : {L"Empty", L"Nope"}) {
        Messages().clear();
        RecordingFoundation missing(0, name, nullptr);
        // Checked before Create, because the constructor already looks up the definition and
        // reports; the list is cleared before each construction for the same reason.
        EXPECT_EQ(Messages(), std::vector<std::wstring>{std::wstring(L"初始化窗口") + name + L"的UI失败!"});
        EXPECT_TRUE(missing.Create());   // still a window, without skinned elements
        EXPECT_TRUE(missing.Records().buttons.empty());
    }
}

TEST_F(FoundationDialog, PaintsItsBackgroundTitleAndShownTexts) {
    Define(kDialogDefinition);
    RecordingFoundation dialog(0, L"CDlgOkCancel", nullptr);
    ASSERT_TRUE(dialog.Create());
    ASSERT_EQ(dialog.LoadBackground(1), 1);   // from the store: used as it is
    kvgdi::MemoryDc dc;
    // The same size as the window's client area, so pixel 399, 199 is the last corner the
    // stretched background must reach.
    ASSERT_EQ(dc.Create(nullptr, 400, 200), kvgdi::MemoryDc::CreateResult::Created);
    dialog.PaintBackground(dc.GetDC());
    const QImage* image = dc.GetImage();
    EXPECT_EQ(PixelAt(image, 399, 199), uikit::test::kPageColor);   // stretched over the client area
    // The title, white, in the top left 500 x 100; the shown text in yellow in its box.
    const QRect title = kvgdi::test::InkBounds(*image, uikit::test::kPageColor);
    EXPECT_LT(title.left(), 10);
    EXPECT_LT(title.top(), 20);
    bool white = false;
    bool yellow = false;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            const unsigned pixel = PixelAt(image, x, y);
            // Only full white counts, not the blended pixels at the edges of the letters, and only
            // left of and above the yellow text's box.
            if (pixel == 0xFFFFFFFFu) white = white || (x < 200 && y < 60);
            if (pixel == 0xFFFFFF00u) {
                yellow = true;
                // The box is 0.625 of the STRING values: 320 becomes 200, 96 becomes 60, 320 wide
                // becomes 200 and 80 high becomes 50.
                EXPECT_TRUE(QRect(200, 60, 200, 50).contains(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(yellow);
    // Hiding the text leaves its box to the background.
    dialog.ShowString(1000, 0);
    // A fresh memory DC, so that yellow left over from the first painting cannot be mistaken for
    // text drawn now.
    kvgdi::MemoryDc again;
    again.Create(nullptr, 400, 200);
    dialog.PaintBackground(again.GetDC());
    EXPECT_EQ(kvgdi::test::InkCount(*again.GetImage(), QRect(200, 60, 200, 50), uikit::test::kPageColor), 0);
}

TEST_F(FoundationDialog, RebuildsFromTheDefinitionInForceAndReloadsItsBackgroundOnRequest) {
    Define(kDialogDefinition);
    RecordingFoundation dialog(0, L"CDlgOkCancel", nullptr);
    ASSERT_TRUE(dialog.Create());
    CImageResManager* store = CImageResManager::GetInstance();
    EXPECT_EQ(dialog.BackgroundRecord().picture, store->GetImage(L"Page\\BK"));

    // The reload takes the store's picture of the name as it is now.
    auto replacement = std::make_unique<kvgdi::Bitmap>(4, 4);
    // The address is taken before the move, since replacement is null afterwards. It identifies
    // the object the dialog must point to after the reload.
    kvgdi::Bitmap* const fresh = replacement.get();
    store->SetImage(L"Page\\BK", std::move(replacement));
    dialog.SendMessage(uikit::GetKitProfile().messages.reloadBackground);
    EXPECT_EQ(dialog.BackgroundRecord().picture, fresh);

    // A rebuild from a definition without BACKGROUND keeps the window record and replaces
    // the buttons, whose old windows go.
    Define(R"(<CDlgOkCancel><BUTTON RESID="55" LEFT="0" TOP="0" WIDTH="80" HEIGHT="40"/></CDlgOkCancel>)");
    dialog.SendMessage(uikit::GetKitProfile().messages.rebuildUi);
    // Still 640 * 0.625 from the first definition, as the second has no BACKGROUND to replace it.
    // Strings are handled like buttons instead: 1000 is gone after the rebuild.
    EXPECT_EQ(dialog.BackgroundRecord().width, 400);
    EXPECT_EQ(dialog.BackgroundRecord().title, L"Title");
    for (int id : {3, 101, 7}) EXPECT_EQ(dialog.GetDlgItemHandle(id), nullptr) << id;
    ASSERT_NE(dialog.GetDlgItemHandle(55), nullptr);
    EXPECT_EQ(dialog.FocusGrid().GetFocusId(), 55);
    EXPECT_EQ(dialog.FindString(1000), nullptr);
    EXPECT_TRUE(Messages().empty());

    // Without a definition the rebuild reports it and keeps what the window has.
    Define("<Other/>");
    dialog.SendMessage(uikit::GetKitProfile().messages.rebuildUi);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"初始化窗口CDlgOkCancel的UI失败!"});
    // The lookup has to succeed before anything is taken down, or button 55 would be lost here.
    EXPECT_NE(dialog.GetDlgItemHandle(55), nullptr);
}

// Passes key messages straight to PreTranslateMessage and checks two results for each: whether the
// message was consumed, and which commands reached OnCommand. An empty command list for Enter
// shows that the dialog manager's usual IDOK was not sent.
TEST_F(FoundationDialog, OffersKeysToTheAcceleratorTableAndConsumesEveryKeyDown) {
    Define(kDialogDefinition);
    RegisterKitAccelerators();
    RecordingFoundation dialog(0, L"CDlgOkCancel", nullptr);
    ASSERT_TRUE(dialog.Create());
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
        bool tableInForce;
        BOOL consumed;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"Backspace", WM_KEYDOWN, VK_BACK, true, TRUE, {kCommandBack}},
        {"Esc only sends its command", WM_KEYDOWN, VK_ESCAPE, true, TRUE, {kCommandEscape}},
        {"F1 is not in the table", WM_KEYDOWN, VK_F1, true, TRUE, {}},
        {"Enter never closes the dialog", WM_KEYDOWN, VK_RETURN, true, TRUE, {}},
        {"no table while a modal page runs", WM_KEYDOWN, VK_BACK, false, TRUE, {}},
        {"the character [", WM_CHAR, '[', true, TRUE, {32781}},
        {"a key-up goes on to the dialog manager", WM_KEYUP, VK_F1, true, TRUE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is a global setting, so each case sets it anew, with null standing for the
        // time a modal page runs.
        uikit::SetAcceleratorTable(c.tableInForce ? uikit::GetMainAcceleratorTable() : nullptr);
        dialog.commands.clear();
        // Addressed to button 3, as keys normally go to the focused child; the dialog sees them
        // before the child does.
        MSG message{dialog.GetDlgItemHandle(3), c.message, c.key, 0, 0, {}};
        EXPECT_EQ(dialog.PreTranslateMessage(&message), c.consumed);
        EXPECT_EQ(dialog.commands, c.commands);
    }
}

}  // namespace
