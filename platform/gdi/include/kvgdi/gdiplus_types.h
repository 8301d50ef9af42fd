// Value types and enumerations of the object drawing interface (status codes, units,
// geometry, colours), with their documented numeric values.
#pragma once

#include <cstdint>

#include "kvgdi/gdi_types.h"

namespace kvgdi {

using REAL = float;
using INT = int;
using ARGB = std::uint32_t;   // 0xAARRGGBB, not premultiplied

// Ok is 0, so a status used as a condition is true for each failure and false on success.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

// Styles are bits to be ORed: bold with italic is 1 | 2 = 3, while bold with underline is 5, which
// has no name of its own. The OR of two enumerators is an int and needs a cast back to FontStyle.
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum StringAlignment {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

// Each flag is a single bit, so they combine with OR: NoWrap with NoClip is 0x5000.
enum StringFormatFlags {
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};

enum StringTrimming {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
};

// A new Graphics starts with SmoothingModeNone (3), not with the zero value.
enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

enum InterpolationMode {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum CompositingMode {
    CompositingModeSourceOver = 0,
    CompositingModeSourceCopy = 1,
};

enum CombineMode {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
};

enum DashStyle {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
};

// Says on which side of the current transform a new step goes. After scaling by 2, a translation
// by 10 takes x = 1 to (1 + 10) * 2 = 22 when prepended and to 1 * 2 + 10 = 12 when appended.
enum MatrixOrder {
    MatrixOrderPrepend = 0,
    MatrixOrderAppend = 1,
};

// Pixel formats by their documented values; every bitmap is kept as 32-bit premultiplied
// ARGB whatever it was made with, and remembers the format it was asked for.
enum PixelFormat : INT {
    PixelFormat24bppRGB = 0x00021808,
    PixelFormat32bppRGB = 0x00022009,
    PixelFormat32bppARGB = 0x0026200A,
    PixelFormat32bppPARGB = 0x000E200B,
};

struct Point {
    INT X = 0;
    INT Y = 0;
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
};

struct PointF {
    REAL X = 0;
    REAL Y = 0;
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
};

struct Size {
    INT Width = 0;
    INT Height = 0;
    Size() = default;
    Size(INT w, INT h) : Width(w), Height(h) {}
};

struct SizeF {
    REAL Width = 0;
    REAL Height = 0;
    SizeF() = default;
    SizeF(REAL w, REAL h) : Width(w), Height(h) {}
};

// Holds an origin and a size, where a RECT holds four edges; converting from one means subtracting
// left from right and top from bottom.
struct Rect {
    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    // The right edge is exclusive: X = 10 and Width = 5 give 15, while the last column covered is
    // 14. The sum must fit in an INT.
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
    // One side of zero or less is enough, so a negative size counts as empty and is not flipped
    // round.
    bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
};

struct RectF {
    REAL X = 0;
    REAL Y = 0;
    REAL Width = 0;
    REAL Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
    // Explicit, so a Rect never turns into a RectF unasked. A float holds whole numbers exactly
    // only up to 16777216; larger coordinates may be rounded.
    explicit RectF(const Rect& r) : X(REAL(r.X)), Y(REAL(r.Y)), Width(REAL(r.Width)), Height(REAL(r.Height)) {}
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
    bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
};

// An ARGB colour, not premultiplied.
class Color {
public:
    Color() = default;
    // The top byte is alpha, so 0x000000FF is a fully transparent blue and opaque blue is
    // 0xFF0000FF.
    Color(ARGB argb) : m_argb(argb) {}   // implicit, as colour constants are passed around
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}

    BYTE GetA() const { return BYTE(m_argb >> 24); }
    // The cast keeps the low byte only: 0x80FF4020 >> 16 is 0x80FF, which leaves red 0xFF.
    BYTE GetR() const { return BYTE(m_argb >> 16); }
    BYTE GetG() const { return BYTE(m_argb >> 8); }
    BYTE GetB() const { return BYTE(m_argb); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    // Compares all four channels, so two fully transparent colours with different red, green or
    // blue are unequal.
    bool operator==(const Color&) const = default;

    static constexpr ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        // Each byte is widened to unsigned 32 bits before the shift; left as a BYTE it would be
        // promoted to a signed int, which cannot hold 255 << 24.
        return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
    }

private:
    // A default-constructed colour is opaque black, not transparent.
    ARGB m_argb = 0xFF000000;
};

}  // namespace kvgdi
