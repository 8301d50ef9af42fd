// The fixed places of the pages' own parts, in client pixels: what the templates put and
// the code draws beside the definitions' buttons and texts.
#pragma once

#include "kvwin/types.h"

namespace lobby {

// The settings page and the device pages.
inline constexpr int kDevicePageWidth = 500;
inline constexpr int kDevicePageHeight = 330;
inline constexpr RECT kDeviceBox{315, 95, 485, 119};
inline constexpr RECT kDeviceTextRect{320, 98, 465, 116};
inline constexpr RECT kSliderBox{306, 125, 488, 148};
inline constexpr RECT kPreviewBox{235, 125, 440, 285};
inline constexpr RECT kBoostBox{205, 238, 219, 252};
inline constexpr RECT kLinkBox{349, 223, 389, 238};
inline constexpr POINT kMonitorPicture{190, 185};
inline constexpr SIZE kMonitorPictureSize{112, 23};
// The monitor slider sits 3 px right of and 60 px below the slider box.
inline constexpr int kMonitorSliderDx = 3;
inline constexpr int kMonitorSliderDy = 60;
// Lists are as wide as the device box less a pixel and open 2 px above its bottom.
inline constexpr int kDeviceListWidth = kDeviceBox.right - kDeviceBox.left - 1;
inline constexpr int kDeviceListOverlap = 2;

// The personal page: its template's rows and the visibility lists' column.
inline constexpr int kPersonalPageWidth = 380;
inline constexpr int kPersonalPageHeight = 580;
inline constexpr int kRowHeight = 22;
inline constexpr int kRowNickname = 318;
inline constexpr int kRowSex = 346;
inline constexpr int kRowBirthday = 374;
inline constexpr int kRowMarriage = 402;
inline constexpr int kRowPlace = 430;
inline constexpr int kRowConstellation = 458;
inline constexpr int kRowBlood = 486;
inline constexpr int kVisibilityLeft = 318;
inline constexpr int kVisibilityWidth = 52;

}  // namespace lobby
