/*
 * Sets up and clears away the surroundings in which the lobby's windows run under test. One sound
 * server serves the whole suite, while the kit, the pictures, the lobby state and the posted texts
 * are made anew for each test. The state, the texts, the picture store and the kit profile are
 * shared by the process, so what a test changes there would otherwise reach the next one. A test
 * that needs the player opens its window itself and then reads the copy-data from the list the
 * window's handler fills.
 */
#include "support/lobby_window_fixture.h"

#include "karvo/copydata_protocol.h"
#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "lobby/lobby_state.h"
#include "lobby/posted_texts.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/lobby_skin_button.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/skin_button.h"
#include "uikit/ui_definition.h"

namespace lobby::test {

karvo::audio::testing::PrivatePulseDaemon* LobbyWindowTest::s_sound = nullptr;

using uikit::test::SolidPicture;

void LobbyWindowTest::SetUpTestSuite() {
    s_sound = new karvo::audio::testing::PrivatePulseDaemon;
    ASSERT_TRUE(s_sound->Start()) << s_sound->Error();
}

void LobbyWindowTest::TearDownTestSuite() {
    delete s_sound;
    s_sound = nullptr;
}

void LobbyWindowTest::SetUp() {
    // The base fixture goes first, and the lobby's kit and definitions are laid over what it
    // prepared.
    KitWindowTest::SetUp();
    lobbykit::InstallLobbyKit(&m_definitions);
    ASSERT_EQ(LoadUIDefinitionFile(KARVO_PROGRAM_FOLDER L"/Data/UIXML/ChsMain.xml", m_definitions), 1);
    CImageResManager* store = CImageResManager::GetInstance();
    for (const wchar_t* ground : {L"Main\\BK", L"ExitSetup\\BK", L"Notice\\BK", L"MessageBox\\BK"}) {
        store->SetImage(ground, SolidPicture(16, 16, kPanelGround));
    }
    // The hover picture has the same colour as the normal one, so a pixel check gives the same
    // answer wherever the pointer is.
    store->SetImage(L"goldmicY", SolidPicture(14, 20, kGoldMicColor));
    store->SetImage(L"goldmicY_over", SolidPicture(14, 20, kGoldMicColor));
    store->SetImage(L"goldmicN", SolidPicture(14, 20, kPlainMicColor));
    store->SetImage(L"goldmicN_over", SolidPicture(14, 20, kPlainMicColor));
    store->SetImage(L"ExitSetup_RadioBtnInner", SolidPicture(4, 4, kDotColor));
    store->SetImage(L"ExitSetup_CheckBoxInner", SolidPicture(11, 10, kTickColor));
    *LockLobby() = LobbyData{};
    ClearPostedTexts();
}

void LobbyWindowTest::TearDown() {
    // The player's window goes before the base fixture takes down what windows rely on.
    m_player.reset();
    KitWindowTest::TearDown();
    uikit::SetKitProfile(uikit::kPlayerKitProfile);
    SetSkinButtonFactory(nullptr);
    *LockLobby() = LobbyData{};
}

void LobbyWindowTest::OpenPlayerWindow() {
    m_player = std::make_unique<kvwin::test::RecordingWnd>();
    // The handler holds its own share of the list, so the list lives as long as the handler does.
    auto seen = m_playerMessages;
    m_player->SetHandler([seen](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_COPYDATA) return false;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The bytes are copied by length, since the sender's buffer is good only during the
        // message and may hold zero bytes.
        seen->push_back({data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)});
        *result = TRUE;
        return true;
    });
    ASSERT_TRUE(m_player->CreateEx(0, karvo::copydata::kDialogClass, karvo::copydata::kPlayerWindowTitle, WS_POPUP, 0,
                                   0, 50, 50, nullptr));
}

}  // namespace lobby::test
