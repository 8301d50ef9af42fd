// Pixel checks on the screen pictures the evening saves: what a member would see at a
// place of a window, said as a reason when it is not there.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <string>

namespace evening {

// Empty when the area is not blank: at least `colours` distinct colours, and no single
// colour covering more than `maxShare` of it (a window that painted nothing is one colour,
// a frozen or black one nearly so). Otherwise the reason.
std::string NotBlank(const QImage& screen, const QRect& area, int colours = 12, double maxShare = 0.9);

// Empty when at least `share` of the area's pixels lie within `tolerance` of the colour
// in each channel; otherwise the reason.
std::string Shows(const QImage& screen, const QRect& area, QColor colour, double share, int tolerance = 40);

// Empty when at least `share` of the area's pixels are of the colour's hue (within 15
// degrees), clearly coloured and not dark: a button in any of its lit states (normal, under
// the pointer, pressed) but not a grey, disabled or unpainted one. Otherwise the reason.
std::string WearsHue(const QImage& screen, const QRect& area, QColor colour, double share);

}  // namespace evening
