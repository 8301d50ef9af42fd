// Where the controls of the two windows stand.
#include "windows/dialog_templates.h"

#include <kvwin/control_codes.h>
#include <kvwin/dialog.h>
#include <kvwin/styles.h>

#include "core/updater_messages.h"

namespace updater {

// CUpdaterDlg's constructor calls this, so both templates are in place before its OnInitDialog
// looks controls up by id. The four numbers that end each control entry are its x, y, width and
// height.
void RegisterUpdaterDialogTemplates() {
    kvwin::DialogTemplate progress;
    progress.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    progress.width = 420;
    progress.height = 112;
    progress.title = kProgressWindowTitle;
    // The ids must match the lists in updater_dlg.cpp, which subclass the texts and buttons. The
    // bar's Static only reserves a place: TakePlaceholder destroys it and ProgressCtrl takes over
    // its id. BS_OWNERDRAW is what makes the buttons ask for DrawItem. The right column ends at x
    // = 406 (318 + 88, 14 + 392, 330 + 76), leaving the same margin of 14 as on the left.
    progress.controls = {
        {L"Static", static_cast<UINT>(kIdcFileNameText), L"", WS_VISIBLE | SS_NOPREFIX, 14, 10, 300, 20},
        {L"Static", static_cast<UINT>(kIdcFileCountText), L"", WS_VISIBLE | SS_RIGHT, 318, 10, 88, 20},
        {L"Static", static_cast<UINT>(kIdcProgressBar), L"", WS_VISIBLE, 14, 36, 392, 12},
        {L"Static", static_cast<UINT>(kIdcSizeText), L"", WS_VISIBLE, 14, 54, 200, 20},
        {L"Static", static_cast<UINT>(kIdcTimeText), L"", WS_VISIBLE | SS_RIGHT, 218, 54, 188, 20},
        {L"Button", static_cast<UINT>(kIdcMinimizeButton), L"最小化", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 246, 80, 76, 24},
        {L"Button", static_cast<UINT>(kIdcCloseButton), L"关闭", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 330, 80, 76, 24},
    };
    kvwin::RegisterDialogTemplate(kProgressDialogTemplate, progress);

    kvwin::DialogTemplate prompt;
    prompt.style = WS_POPUP;
    prompt.exStyle = WS_EX_TOPMOST;
    prompt.width = 360;
    // The page takes the top 225 rows and the picture band the 100 below it, 325 in all. The
    // install picture lacks WS_VISIBLE, so it starts hidden while the other controls show.
    prompt.height = 325;
    prompt.title = kPromptWindowTitle;
    // Later controls lie over earlier ones: the texts and buttons over the band pictures.
    prompt.controls = {
        {L"Static", static_cast<UINT>(kIdcPromptPage), L"", WS_VISIBLE, 0, 0, 362, 225},
        {L"Static", static_cast<UINT>(kIdcPromptPicture), L"", WS_VISIBLE, 0, 225, 360, 100},
        {L"Static", static_cast<UINT>(kIdcInstallPicture), L"", 0, 0, 226, 360, 100},
        {L"Static", static_cast<UINT>(kIdcPromptText), L"Karvona Player有新版本,马上更新？", WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
         10, 236, 340, 26},
        {L"Static", static_cast<UINT>(kIdcSetupNameText), L"", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 10, 262, 340, 20},
        {L"Static", static_cast<UINT>(kIdcSetupCountText), L"", WS_VISIBLE | SS_CENTER, 10, 282, 340, 20},
        {L"Button", static_cast<UINT>(kIdcUpdateNowButton), L"马上更新(Y)", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 127, 280, 106, 35},
        {L"Button", static_cast<UINT>(kIdcUpdateLaterButton), L"下次更新(N)", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 264, 286, 84, 24},
    };
    kvwin::RegisterDialogTemplate(kPromptDialogTemplate, prompt);
}

}  // namespace updater
