// The member and device pages offscreen: the lobby's real definitions and pictures, the
// application object, a main window to open them from, the test program's own folder as
// the program folder they read and write, and the boxes they show answered and recorded.
#pragma once

#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lobby/lobby_app.h"
#include "lobby/main_dlg.h"
#include "support/lobby_window_fixture.h"

namespace lobby::test {

// The title of the kit's plain boxes in these tests, by which they are found.
inline constexpr const wchar_t* kTestApplicationTitle = L"KarvoMobile";

// While it lives, every box a page shows (the lobby's skinned box and the plain one) is
// answered with its first button, and its text kept.
class BoxAnswerer {
public:
    BoxAnswerer();
    ~BoxAnswerer();
    std::vector<std::wstring> Texts() const { return *m_texts; }

private:
    QTimer* m_timer;
    std::shared_ptr<std::vector<std::wstring>> m_texts = std::make_shared<std::vector<std::wstring>>();
};

// The program folder of the test program: the folder the pages take their files from.
std::filesystem::path ProgramFolder();

class PageTest : public LobbyWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A main window (not shown) with these devices in use; its devices come from the
    // maps given, never from the sound server.
    CKarvoMobileDlg& OpenMain(DeviceMap outputs = {{0, L"Speakers"}}, DeviceMap inputs = {{0, L"Microphone"}});

    std::unique_ptr<CKarvoMobileApp> m_app;
    std::unique_ptr<CKarvoMobileDlg> m_main;
};

}  // namespace lobby::test
