// How the kit reads numbers from its definition files: decimal text as the runtime's
// wide-string conversion reads it, and design coordinates scaled to the screen.
#pragma once

#include <string_view>

namespace uikit {

// Leading white space, an optional sign, then digits up to the first other character;
// text without digits gives 0, and a value past the int range stops at its end.
int ReadDecimal(std::wstring_view text);

// A design coordinate or font size on the screen: value x factor in double precision,
// truncated toward zero (3 gives 1 and -3 gives -1 at 0.625).
int ScaleDesign(int value, double factor);

// The scaled end of a span whose start is already scaled and truncated: (length x factor
// + start) truncated, as control placements compute their right and bottom edges.
int ScaledEndFromStart(int scaledStart, int length, double factor);

// The scaled end of a span whose start and length are scaled together: (start x factor +
// length x factor) truncated, as drawn texts compute their right and bottom edges.
int ScaledEndFromSum(int start, int length, double factor);

// The end of a span already on the screen, start + length, held to the int range: the
// values come from a definition file and may be anything.
int SpanEnd(int start, int length);

}  // namespace uikit
