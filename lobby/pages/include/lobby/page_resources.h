// What the member and device pages share of the program's resources: their dialog
// templates (the controls each keeps beside its definition), the picture resources of
// their resource-picture buttons, and the window messages they send themselves.
#pragma once

#include "kvwin/types.h"

namespace lobby {

// Dialog templates.
inline constexpr UINT IDD_SETTING_PAGE = 134;
inline constexpr UINT IDD_IMAGE_EDITER = 135;
inline constexpr UINT IDD_SYS_HEAD_ICON = 142;
inline constexpr UINT IDD_VIDEO_CAPTURE = 144;
inline constexpr UINT IDD_SIGN_DIALOG = 160;
inline constexpr UINT IDD_PERSONAL_INFOR = 161;
inline constexpr UINT IDD_DING_DIAO = 167;
inline constexpr UINT IDD_DEV_SELECT_AVAILABLE = 170;
inline constexpr UINT IDD_DEV_SELECT_DISAVAILABLE = 171;

// Picture resources of the pages' resource-picture buttons (normal, down, over).
inline constexpr UINT IDB_PERSONAL_OK_DOWN = 162;
inline constexpr UINT IDB_PERSONAL_OK_OVER = 163;
inline constexpr UINT IDB_PERSONAL_OK = 164;
inline constexpr UINT IDB_PERSONAL_CLOSE_DOWN = 165;
inline constexpr UINT IDB_PERSONAL_CLOSE_OVER = 166;
inline constexpr UINT IDB_PERSONAL_TAB1 = 167;
inline constexpr UINT IDB_PERSONAL_TAB1_DOWN = 168;
inline constexpr UINT IDB_PERSONAL_TAB1_OVER = 169;
inline constexpr UINT IDB_PERSONAL_TAB2 = 170;
inline constexpr UINT IDB_PERSONAL_TAB2_DOWN = 171;
inline constexpr UINT IDB_PERSONAL_TAB2_OVER = 172;
inline constexpr UINT IDB_SETTING_MIC_IN = 176;
inline constexpr UINT IDB_SETTING_MIC_IN_DOWN = 177;
inline constexpr UINT IDB_SETTING_MIC_OUT = 178;
inline constexpr UINT IDB_SETTING_MIC_OUT_DOWN = 179;
inline constexpr UINT IDB_SETTING_VIDEO = 180;
inline constexpr UINT IDB_SETTING_VIDEO_DOWN = 181;
inline constexpr UINT IDB_PERSONAL_CLOSE = 182;

// The voice key test's message to itself: show the introduction movie.
inline constexpr UINT UM_KEY_TEST_INTRO = 5133;
// A page's message to itself once its controls came and went: the whole page painted again
// with the controls now shown. A control hidden over another wipes its place with the page
// behind it when its own repaint comes, which may be after the other one's.
inline constexpr UINT UM_REDRAW_SHOWN_CONTROLS = 0x0400 + 0x2F0;

// Registers the templates and the picture resources with the window layer and the kit;
// calling it again does nothing new.
void RegisterPageResources();

}  // namespace lobby
