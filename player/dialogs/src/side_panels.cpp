/*
 * Implements the floating menu button and the panel of further functions reached from the main
 * menu. The button switches pictures as the mouse enters and leaves, and a click has the main
 * dialog show a menu and then hides the button. The panel opens the voice key test, the tuning
 * console or the background settings on the main stack, with the main dialog as parent.
 */
#include "dialogs/side_panels.h"

#include "dialogs/menu_pages.h"
#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "karvo/copydata_protocol.h"
#include "kvgdi/graphics.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/page_makers.h"
#include "player/neighbours/singing_view.h"
#include "player/neighbours/song_selection.h"
#include "player_links.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_names.h"

namespace {

constexpr int kVoiceKeyTestButton = 103;
// So short that the hover message comes almost as soon as the pointer rests on the button.
constexpr DWORD kHoverMs = 1;

}  // namespace

CMenuCtlBtn::CMenuCtlBtn() : CNamedPage(kTemplate, L"CMenuCtlBtn", nullptr) {}

BOOL CMenuCtlBtn::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    SetAutoHide(0, m_idleTimeoutMs);
    return result;
}

int CMenuCtlBtn::DrawBackground(kvgdi::Graphics* graphics) {
    // Cleared on each paint, so nothing of the previous picture remains, even when the new one is
    // missing.
    graphics->Clear(kvgdi::Color(0));
    // The hovered and pressed states share one picture.
    const wchar_t* name = m_state == kNormal ? uikit::kPictureMenuButtonNormal : uikit::kPictureMenuButtonHover;
    if (kvgdi::Bitmap* picture = CImageResManager::GetInstance()->GetImage(name)) {
        RECT client{};
        GetClientRect(&client);
        graphics->DrawImage(picture, kvgdi::Rect(0, 0, client.right, client.bottom));
    }
    return 1;
}

void CMenuCtlBtn::Become(int state) {
    m_state = state;
    RedrawRect(nullptr);
}

void CMenuCtlBtn::OnMouseMove(UINT flags, POINT point) {
    // Tracking is requested once per visit of the mouse, not on each move; m_track tells whether a
    // request is due.
    if (m_track) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), kHoverMs};
        ::TrackMouseEvent(&track);
        m_track = false;
    }
    CNamedPage::OnMouseMove(flags, point);
}

void CMenuCtlBtn::OnMouseHover(UINT, POINT) { Become(kHovered); }

void CMenuCtlBtn::OnMouseLeave() {
    // Windows ends the tracking once it has reported the leave, so the next move has to ask again.
    // Without this the button would react to the first visit only.
    m_track = true;
    Become(kNormal);
}

void CMenuCtlBtn::OnLButtonDown(UINT flags, POINT point) {
    CNamedPage::OnLButtonDown(flags, point);
    Become(kPressed);
    // Without a main dialog no menu is shown, but the button still hides.
    if (CKarvonaPlayerDlg* main = player::dialogs::MainDialog()) main->ShowMenuForButton();
    ShowWindow(SW_HIDE);
}

CSeniorFun::CSeniorFun(const std::wstring& windowName, kvwin::Wnd* parent)
    : CNamedPage(kTemplate, windowName, parent) {}

BOOL CSeniorFun::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    // The test can be started only if the engine is stopped: playing (1) and paused (2) both
    // disable the button. The state is read once, when the panel opens.
    if (kvwin::Wnd* test = GetDlgItem(kVoiceKeyTestButton))
        test->EnableWindow(player::dialogs::EnginePlayState() == player::dialogs::kEngineStopped ? TRUE : FALSE);
    return result;
}

void CSeniorFun::HidePage() { HideMenuPage(*this); }

void CSeniorFun::OnButtonClick(int id) {
    CKarvonaPlayerDlg* main = player::dialogs::MainDialog();
    player::PageRequest request;
    request.parent = main;
    // Shared by the voice key test and the background settings; the tuning console needs its own
    // opening because it also sets a title.
    const PageOpening opening{.state = player::kMenuStateMain};
    switch (id) {
    case kVoiceKeyTestButton:
        request.windowName = player::kPageVoiceKeyTest;
        OpenPage(player::MakePage(player::kPageVoiceKeyTest, request), player::kVoiceKeyTestTemplate, main,
                 MainMenuStack(), opening);
        break;
    case 105:
        request.windowName = player::kPageTuningConsole;
        if (CKarvonaPlayerApp* app = player::dialogs::App()) {
            request.audioConfig = app->GetCurrentAudioConfig();
            // Falls back to the default configuration when no current one exists. With no
            // application object the request keeps its initial value and the page is still asked
            // for.
            if (request.audioConfig == nullptr) request.audioConfig = app->GetDefaultAudioConfig();
        }
        OpenPage(player::MakePage(player::kPageTuningConsole, request), player::kTuningConsoleTemplate, main,
                 MainMenuStack(), {.state = player::kMenuStateMain, .title = karvo::copydata::kTuningConsoleTitle});
        break;
    case 106:
        request.windowName = player::kPageBackgroundSettings;
        OpenPage(player::MakePage(player::kPageBackgroundSettings, request), player::kBackgroundSettingsTemplate, main,
                 MainMenuStack(), opening);
        break;
    case 107:
        ClosePage();
        break;
    default:
        break;
    }
}
