// The progress window's bar: a track with the done part in the accent colour.
#pragma once

#include <kvgdi/graphics.h>

namespace updater {

// Paints the bar into rect for a position 0..100 (outside values are held to the range).
void PaintProgressBar(kvgdi::Graphics& graphics, const kvgdi::Rect& rect, int percent);

}  // namespace updater
