// The lobby's message box and drop-down list on a real display, drawn from the suite's own
// skin and the lobby's definition. For looking at the lobby's windows; no program uses it.
//   lobbykit_box_demo --skin FOLDER [--seconds N]
#include <QApplication>
#include <QTimer>


#include "karvo/testing/demo_options.h"
#include "karvo/text_codec.h"
#include "kvwin/window_api.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/my_list_dlg.h"
#include "uikit/image_res_manager.h"
#include "uikit/ui_definition.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "lobbykit_box_demo");
    if (!options) return 2;
    const std::wstring folder = karvo::Utf8ToWide(options->skin);
    UIDefinitionTable definitions;
    lobbykit::InstallLobbyKit(&definitions);
    if (LoadUIDefinitionFile(folder + L"/Data/UIXML/ChsMain.xml", definitions) != 1) return 1;
    if (CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageResMain.xml") != 1) {
        return 1;
    }

    CMyListDlg list(L"CMyListDlg", nullptr);
    const wchar_t* const cities[] = {L"北京", L"上海", L"广州", L"深圳", L"杭州"};
    for (int row = 0; row < 5; ++row) list.SetItemText(row, cities[row]);
    list.Create();
    list.SetWindowPos(nullptr, 40, 40, list.m_width, list.ItemCount() * CMyListDlg::kRowHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE);
    list.m_hoveredRow = 1;
    list.ShowWindow(SW_SHOW);

    // Shown last, so it is the active window and its yes button has the focus.
    CCommMessagebox box(L"MB_OKCANCEL", nullptr);
    box.SetText(L"确定要退出 Karvo 吗？ Leave Karvo now?");
    box.Create();
    box.ShowWindow(SW_SHOW);

    QTimer::singleShot(options->seconds * 1000, &app, &QApplication::quit);
    const int result = app.exec();
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
