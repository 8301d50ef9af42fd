// A background picture fitted to a window without distorting its frame: the parts left of
// and above the split points keep their size, as do the parts right of and below them,
// and the one column and row at the split points are stretched over the rest.
#pragma once

#include <memory>

#include "kvgdi/image.h"

// The window-sized picture (width x height, cleared to ARGB 0xC8333333 under the picture).
// A split point of -1 means half the picture (rounded down); one outside the picture is
// held inside it. A picture at least as wide (high) as the window is scaled to it in that
// direction. Null for a size without area or too large to make.
std::unique_ptr<kvgdi::Bitmap> BuildStretchedBackground(const kvgdi::Bitmap& picture, int width, int height,
                                                        int splitX, int splitY);
