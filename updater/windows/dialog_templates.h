// The two dialogs' templates, in pixels: the progress window (102) and the prompt (100).
#pragma once

#include <kvwin/types.h>

namespace updater {

constexpr UINT kProgressDialogTemplate = 102;
constexpr UINT kPromptDialogTemplate = 100;

// Commands of the notification menu.
constexpr UINT kCommandShowProgress = 32771;
constexpr UINT kCommandExit = 1;
// The notification icon's id (also the id of its menu).
constexpr UINT kTrayIconId = 129;

constexpr const wchar_t* kProgressWindowTitle = L" Karvona Player Update Service ";
// The prompt's title is the tray tip's text, so other programs and tests find it.
constexpr const wchar_t* kPromptWindowTitle = L"Karvona Player升级";
constexpr const wchar_t* kTrayTip = L"Karvona Player升级";

void RegisterUpdaterDialogTemplates();

}  // namespace updater
