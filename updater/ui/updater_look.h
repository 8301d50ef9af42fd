// The updater's look: the suite's dark ground, its one accent and its fonts.
#pragma once

#include <kvgdi/gdiplus_types.h>

namespace updater {

constexpr kvgdi::ARGB kGroundColour = 0xFF1B1D24;
constexpr kvgdi::ARGB kPanelColour = 0xFF23262F;
constexpr kvgdi::ARGB kTextColour = 0xFFF2F2F5;
constexpr kvgdi::ARGB kQuietTextColour = 0xFF9A9CA5;
constexpr kvgdi::ARGB kAccentColour = 0xFFE6457A;
constexpr kvgdi::ARGB kTrackColour = 0xFF3A3D47;

// The families asked for; the drawing layer maps them to the installed CJK fonts.
constexpr const wchar_t* kPageFontFamily = L"微软雅黑";
constexpr const wchar_t* kDialogFontFamily = L"新宋体";

}  // namespace updater
