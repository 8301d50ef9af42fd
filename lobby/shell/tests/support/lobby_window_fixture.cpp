#include "support/lobby_window_fixture.h"

#include <cstdlib>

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

namespace {

std::unique_ptr<kvgdi::Bitmap> Solid(int width, int height, unsigned color) {
    auto picture = std::make_unique<kvgdi::Bitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture->SetPixel(x, y, kvgdi::Color(color));
    }
    return picture;
}

}  // namespace

void LobbyWindowTest::SetUpTestSuite() {
    s_sound = new karvo::audio::testing::PrivatePulseDaemon;
    ASSERT_TRUE(s_sound->Start()) << s_sound->Error();
}

void LobbyWindowTest::TearDownTestSuite() {
    delete s_sound;
    s_sound = nullptr;
}

void LobbyWindowTest::SetUp() {
    KitWindowTest::SetUp();
    lobbykit::InstallLobbyKit(&m_definitions);
    ASSERT_EQ(LoadUIDefinitionFile(KARVO_PROGRAM_FOLDER L"/Data/UIXML/ChsMain.xml", m_definitions), 1);
    CImageResManager* store = CImageResManager::GetInstance();
    for (const wchar_t* ground : {L"Main\\BK", L"ExitSetup\\BK", L"Notice\\BK", L"MessageBox\\BK"}) {
        store->SetImage(ground, Solid(16, 16, kPanelGround));
    }
    store->SetImage(L"goldmicY", Solid(14, 20, kGoldMicColor));
    store->SetImage(L"goldmicY_over", Solid(14, 20, kGoldMicColor));
    store->SetImage(L"goldmicN", Solid(14, 20, kPlainMicColor));
    store->SetImage(L"goldmicN_over", Solid(14, 20, kPlainMicColor));
    store->SetImage(L"ExitSetup_RadioBtnInner", Solid(4, 4, kDotColor));
    store->SetImage(L"ExitSetup_CheckBoxInner", Solid(11, 10, kTickColor));
    *LockLobby() = LobbyData{};
    ClearPostedTexts();
}

void LobbyWindowTest::TearDown() {
    m_player.reset();
    KitWindowTest::TearDown();
    uikit::SetKitProfile(uikit::kPlayerKitProfile);
    SetSkinButtonFactory(nullptr);
    *LockLobby() = LobbyData{};
}

void LobbyWindowTest::OpenPlayerWindow() {
    m_player = std::make_unique<kvwin::test::RecordingWnd>();
    auto seen = m_playerMessages;
    m_player->SetHandler([seen](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_COPYDATA) return false;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        seen->push_back({data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)});
        *result = TRUE;
        return true;
    });
    ASSERT_TRUE(m_player->CreateEx(0, karvo::copydata::kDialogClass, karvo::copydata::kPlayerWindowTitle, WS_POPUP, 0,
                                   0, 50, 50, nullptr));
}

int InkIn(const QImage* image, const RECT& rect, unsigned ground) {
    int ink = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (uikit::test::PixelAt(image, x, y) != ground) ++ink;
        }
    }
    return ink;
}

int PixelsNear(const QImage* image, const RECT& rect, unsigned color) {
    int near = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const unsigned pixel = uikit::test::PixelAt(image, x, y);
            bool close = true;
            for (int shift : {0, 8, 16}) close = close && std::abs(int((pixel >> shift) & 255) - int((color >> shift) & 255)) <= 48;
            if (close) ++near;
        }
    }
    return near;
}

}  // namespace lobby::test
