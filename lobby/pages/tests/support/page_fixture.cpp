/*
 * Sets up and takes down what a page test runs on: dialog templates, pictures, the city
 * dictionary, the application object and, on request, a main window with given devices. SetUp()
 * prepares everything but the window, which a test gets by calling OpenMain(). BoxAnswerer works
 * beside this from a timer, so it can answer a box while the code that opened it is still waiting
 * for the result.
 */
#include "support/page_fixture.h"

#include <QObject>
#include <unistd.h>

#include "dialog_templates.h"
#include "kvcom/plugin_module.h"
#include "kvwin/msgbox.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_state.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"
#include "support/kit_window_fixture.h"
#include "uikit/image_res_manager.h"

namespace lobby::test {
namespace {

std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowText(window, text, int(std::size(text)));
    return text;
}

// A plain box's text is its static child's.
std::wstring PlainBoxText(HWND box) {
    std::wstring text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        ::GetClassName(child, className, int(std::size(className)));
        if (std::wstring(className) == L"Static") text += WindowText(child);
    }
    return text;
}

}  // namespace

BoxAnswerer::BoxAnswerer() : m_timer(new QTimer) {
    // The handler holds its own share of the list and not the BoxAnswerer itself. Deleting the
    // timer in the destructor also ends the connection.
    auto texts = m_texts;
    QObject::connect(m_timer, &QTimer::timeout, [texts] {
        const HWND window = ::FindWindow(L"#32770", nullptr);
        if (window == nullptr || !::IsWindowVisible(window)) return;
        // Other dialogs share the window class, so a skinned box is known by its C++ type and a
        // plain one by its title; anything else is left alone until the next tick. The text is
        // read first, since the answer may close the box.
        if (auto* box = dynamic_cast<CCommMessagebox*>(kvwin::Wnd::FromHandle(window))) {
            const UIStringDef* text = box->FindString(kMessageBoxTextId);
            texts->push_back(text != nullptr ? text->text : L"");
            box->OnButtonClick(kMessageBoxYesId);
        } else if (WindowText(window) == kTestApplicationTitle) {
            texts->push_back(PlainBoxText(window));
            ::SendMessage(window, WM_COMMAND, IDOK, 0);
        }
    });
    m_timer->start(10);
}

BoxAnswerer::~BoxAnswerer() { delete m_timer; }

std::filesystem::path ProgramFolder() { return kvcom::ProgramFolder(); }

void PageTest::SetUp() {
    LobbyWindowTest::SetUp();
    RegisterLobbyTemplates();
    // BoxAnswerer compares plain boxes with this same title, so without it they would stay
    // unanswered.
    kvwin::SetApplicationTitle(kTestApplicationTitle);
    // The pages' real pictures, over the fixture's solid ones.
    const std::wstring folder = L"" KARVO_PROGRAM_FOLDER;
    // Dropping the instance makes GetInstance() start a new manager, so the fixture's pictures are
    // gone before these load.
    CImageResManager::DestroyInstance();
    ASSERT_EQ(CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageResMain.xml"),
              1);
    // The program folder the pages read: the city dictionary beside the test.
    // Tests run side by side in processes of their own: the copy is renamed into place, so
    // another test never reads half a dictionary.
    std::error_code error;
    std::filesystem::create_directories(ProgramFolder() / "Data", error);
    // The process id keeps parallel tests from writing the same partial file. It lies in the
    // target's folder because a rename replaces in one step only within one file system.
    const std::filesystem::path part = ProgramFolder() / ("Data/dic_city.xml." + std::to_string(::getpid()));
    std::filesystem::copy_file(KARVO_PROGRAM_FOLDER "/Data/dic_city.xml", part,
                               std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::rename(part, ProgramFolder() / "Data/dic_city.xml", error);
    m_app = std::make_unique<CKarvoMobileApp>();
}

void PageTest::TearDown() {
    // The window goes before the application object, and both before the base fixture they were
    // built on.
    m_main.reset();
    m_app.reset();
    LobbyWindowTest::TearDown();
}

CKarvoMobileDlg& PageTest::OpenMain(DeviceMap outputs, DeviceMap inputs) {
    // A second call replaces the earlier window, so references to that one become invalid.
    m_main = std::make_unique<CKarvoMobileDlg>();
    EXPECT_TRUE(m_main->Create(IDD_KARVOMOBILE_DIALOG, nullptr));
    LobbyDevices& devices = m_main->Devices();
    devices.FillDeviceMaps(std::move(outputs), std::move(inputs));
    // The first entry of each map is put in use, key 0 with the default maps; an empty map selects
    // nothing.
    if (!devices.m_outputMap.empty()) m_main->SelectOutputDevice(devices.m_outputMap.begin()->first);
    if (!devices.m_inputMap.empty()) m_main->SelectInputDevice(devices.m_inputMap.begin()->first);
    return *m_main;
}

}  // namespace lobby::test
