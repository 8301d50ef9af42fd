// The lobby's window tests' fixture: the kit's window fixture (solid pictures, recorded
// boxes) with the lobby's profile, a few lobby window definitions, and a page that records.
#pragma once

#include <memory>
#include <vector>

#include "lobbykit/lobby_kit.h"
#include "lobbykit/lobby_page.h"
#include "lobbykit/my_list_dlg.h"
#include "support/kit_window_fixture.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/skin_button.h"

namespace lobbykit::test {

// The alpha is FF, so painting this colour over anything leaves exactly this value, and a test can
// find the row picture by comparing pixels.
inline constexpr unsigned kRowColor = 0xFF30A0A0;

// It is a raw string, so the backslashes in picture names need no escaping. Several gaps are
// deliberate inputs to the tests: string 3 has no SIZEFONT or BISSHOW and names an unknown font,
// -1 in LEFT and TOP asks for centring, and CMyListDlg has neither a picture nor a STRING.
inline const char* const kLobbyWindows = R"(
  <CTestPage>
    <BACKGROUND IMAGEF="Page\BK" LEFT="-1" TOP="-1" WIDTH="300" HEIGHT="200"/>
    <BUTTON RESID="101" CONTENT="好" LEFT="10" TOP="150" WIDTH="80" HEIGHT="30" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="107" CONTENT="七" LEFT="110" TOP="150" WIDTH="80" HEIGHT="30" NORMAL_IMAGE_RESID="Button\Normal"/>
    <STRING RESID="2" CONTENT="粗体" LEFT="10" TOP="10" WIDTH="200" HEIGHT="40" SIZEFONT="24" RED="255" GREEN="255"
            BLUE="255" BISSHOW="1" ISBOLD="1" FONT_FAMILY="楷体"/>
    <STRING RESID="3" CONTENT="hidden" LEFT="10" TOP="60" WIDTH="200" HEIGHT="40" FONT_FAMILY="Comic"/>
  </CTestPage>
  <CMainDlg><BACKGROUND IMAGEF="Page\BK" LEFT="100" TOP="50" WIDTH="1000" HEIGHT="700"/></CMainDlg>
  <PromptMessageBox>
    <BACKGROUND IMAGEF="Page\BK" LEFT="0" TOP="0" WIDTH="320" HEIGHT="160"/>
    <BUTTON RESID="101" CONTENT="确定" LEFT="40" TOP="110" WIDTH="100" HEIGHT="30" NORMAL_IMAGE_RESID="Button\Normal"/>
    <BUTTON RESID="102" CONTENT="取消" LEFT="180" TOP="110" WIDTH="100" HEIGHT="30" NORMAL_IMAGE_RESID="Button\Normal"/>
    <STRING RESID="1000" CONTENT="" LEFT="20" TOP="20" WIDTH="280" HEIGHT="60" SIZEFONT="16" RED="255" GREEN="255"
            BLUE="255" BISSHOW="1" CENTER="1"/>
  </PromptMessageBox>
  <CMyListDlg><BACKGROUND IMAGEF="" LEFT="0" TOP="0" WIDTH="164" HEIGHT="100"/></CMyListDlg>
)";

class LobbyWindowTest : public uikit::test::KitWindowTest {
protected:
    // The base fixture is set up first, and the lobby's kit is then installed over it with the
    // fixture's own definition table.
    void SetUp() override {
        KitWindowTest::SetUp();
        lobbykit::InstallLobbyKit(&m_definitions);
        Define(kLobbyWindows);
        // A solid picture keeps its colour however far it is stretched over a row. The store takes
        // ownership of it through the move.
        auto row = std::make_unique<kvgdi::Bitmap>(4, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) row->SetPixel(x, y, kvgdi::Color(kRowColor));
        }
        CImageResManager::GetInstance()->SetImage(CMyListDlg::kRowImage, std::move(row));
    }
    // The profile and the button factory outlive the fixture, so both are put back for tests that
    // run later in the same process.
    void TearDown() override {
        KitWindowTest::TearDown();
        uikit::SetKitProfile(uikit::kPlayerKitProfile);
        SetSkinButtonFactory(nullptr);
    }
};

class TestLobbyPage : public CLobbyPage {
public:
    // The layered flag is set in the constructor because Create needs it: the window then gets the
    // layered style and composes into the image that Image() returns.
    explicit TestLobbyPage(const wchar_t* name = L"CTestPage", UINT templateId = 0) : CLobbyPage(templateId, name, nullptr) {
        m_layered = 1;
    }
    // Presses are recorded in order and have no other effect, so a test can check both which
    // button was pressed and how often.
    void OnButtonClick(int id) override { clicks.push_back(id); }
    void LoadImages() override { ++imagesLoaded; }
    void OnShowPage() override { ++shown; }
    UIWindowRecords& Strings() { return m_records; }
    // Set it before ShowPage, which starts the idle timer.
    void SetIdle(int ms) { m_idleTimeoutMs = ms; }
    const QImage* Image() const { return MemoryImage().GetImage(); }

    std::vector<int> clicks;
    int imagesLoaded = 0;
    int shown = 0;
};

}  // namespace lobbykit::test
