// Painting the progress bar.
#include "ui/progress_paint.h"

#include <algorithm>

#include "ui/updater_look.h"

namespace updater {

// Fills the whole rectangle as the track, then covers its left part in proportion to the
// percentage.
void PaintProgressBar(kvgdi::Graphics& graphics, const kvgdi::Rect& rect, int percent) {
    percent = std::clamp(percent, 0, 100);
    kvgdi::SolidBrush track{kvgdi::Color(kTrackColour)};
    kvgdi::SolidBrush done{kvgdi::Color(kAccentColour)};
    graphics.FillRectangle(&track, rect);
    // Rounded down: 250 pixels at 33 percent give 82.
    int doneWidth = rect.Width * percent / 100;
    if (doneWidth > 0) graphics.FillRectangle(&done, kvgdi::Rect(rect.X, rect.Y, doneWidth, rect.Height));
}

}  // namespace updater
