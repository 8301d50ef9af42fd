// The updater's look: the suite's palette, as the kits draw it, and the fonts its page and
// its dialogs ask for.
#pragma once

#include <karvo/suite_palette.h>
#include <kvgdi/gdiplus_types.h>

namespace updater {

constexpr kvgdi::ARGB kGroundColour = karvo::palette::kGround;
constexpr kvgdi::ARGB kPanelColour = karvo::palette::kPanel;
constexpr kvgdi::ARGB kTextColour = karvo::palette::kText;
constexpr kvgdi::ARGB kQuietTextColour = karvo::palette::kQuietText;
constexpr kvgdi::ARGB kAccentColour = karvo::palette::kAccent;
constexpr kvgdi::ARGB kTrackColour = karvo::palette::kTrack;
constexpr kvgdi::ARGB kOutlineColour = karvo::palette::kOutline;

// The families asked for; the drawing layer maps them to the installed CJK fonts.
constexpr const wchar_t* kPageFontFamily = L"微软雅黑";
constexpr const wchar_t* kDialogFontFamily = L"新宋体";

}  // namespace updater
