// The dialog templates of the menus, the message and charge dialogs and the side panels.
// They hold no controls: each window's buttons, texts and pictures come from its UI
// definition, and its place from its window record.
#pragma once

#include "kvwin/types.h"

inline constexpr UINT kMainMenuTemplate = 164;
inline constexpr UINT kSingMenuTemplate = 138;
inline constexpr UINT kSeniorFunDialogTemplate = 296;
inline constexpr UINT kMenuButtonsDialogTemplate = 313;
inline constexpr UINT kOkCancelTemplate = 302;
inline constexpr UINT kInfoTemplate = 180;
inline constexpr UINT kSongChoiceTemplate = 278;
inline constexpr UINT kNoticeOkCancelTemplate = 211;
inline constexpr UINT kChargeTipsTemplate = 311;
inline constexpr UINT kRechargeTemplate = 312;

// Registers the templates once; every window of this folder does it before it is made.
void RegisterPlayerDialogTemplates();
