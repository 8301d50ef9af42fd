// Font families and fonts on QFont: units to pixels, fractional sizes, GDI descriptions.
#include "kvgdi/font.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "kvgdi/gdi_objects.h"
#include "font_scale.h"
#include "kvgdi/surface.h"

namespace kvgdi {
namespace {

// 12 points are 16 pixels.
constexpr REAL kPixelsPerPoint = 96.0f / 72.0f;
constexpr LONG kDefaultGdiHeight = -12;   // what a description with height 0 stands for
// Sizes come from definition files too; a font larger than a screen is refused.
constexpr REAL kMaxPixelSize = 4096.0f;

// Resolution is fixed at 96 dpi, so world and display units count as pixels. 300 document units,
// 25.4 millimetres or 1 inch all give 96.
REAL ToPixels(REAL size, Unit unit) {
    switch (unit) {
        case UnitWorld:
        case UnitDisplay:
        case UnitPixel: return size;
        case UnitPoint: return size * kPixelsPerPoint;
        case UnitInch: return size * 96.0f;
        case UnitDocument: return size * 96.0f / 300.0f;
        case UnitMillimeter: return size * 96.0f / 25.4f;
    }
    return size;
}

QString FaceName(const LOGFONTW& description) {
    const WCHAR* face = description.lfFaceName;
    // The search stops after 32 units, so a face name that fills the array without a terminator is
    // still read within bounds.
    const auto length = std::find(face, face + 32, WCHAR(0)) - face;
    return QString::fromWCharArray(face, length);
}

}  // namespace

// Splits a size into a whole pixel size and a factor: 16.875 px becomes a 17 px font with scale
// 0.9926. Whatever is measured or drawn with the font must be multiplied by that scale.
ScaledFont ScaleForFont(const QFont& font) {
    // pixelSize() is -1 for a font whose size was set in points, as the fonts made in this file
    // are.
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kPixelsPerPoint;
    // The small allowance absorbs rounding noise from the point conversion: 16.0004 stays at 16
    // instead of going up to 17.
    const qreal whole = std::ceil(pixels - 1e-3);
    // A size that is not positive leaves here too, before it could cause a division by zero below.
    if (!(pixels > 0) || std::abs(whole - pixels) < 1e-3) return {QFont(font, Dpi96Device()), 1.0};
    QFont base(font);
    base.setPixelSize(int(whole));
    return {QFont(base, Dpi96Device()), pixels / whole};
}

// The image is never painted on; it exists to give fonts and metrics a 96 dpi device, whatever the
// screen's resolution is. It is made once and shared.
const QPaintDevice* Dpi96Device() {
    static const QImage device = MakeArgbImage(1, 1);
    return &device;
}

// --- FontFamily ---

FontFamily::FontFamily(const wchar_t* name, const void*) {
    if (name != nullptr) m_name = QString::fromWCharArray(name);
    // A family also counts as available when just one of its substitutes is installed; m_name
    // keeps the name that was asked for.
    m_available = name != nullptr && CanCreateFontFamily(name);
    m_lastStatus = m_available ? Ok : FontFamilyNotFound;
}

// Reading the status resets it to Ok, so a failure is reported once; a caller that needs it twice
// must keep it.
Status FontFamily::GetLastStatus() const {
    const Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

Status FontFamily::GetFamilyName(WCHAR name[32], WORD) const {
    if (name == nullptr) return InvalidParameter;
    // 31 units leave room for the terminator in the caller's 32; longer names are cut.
    const std::wstring wide = m_name.left(31).toStdWString();
    std::copy(wide.begin(), wide.end(), name);
    name[wide.size()] = 0;
    return Ok;
}

// --- Font ---

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit) : m_size(emSize), m_unit(unit), m_style(style) {
    // The size, unit and style asked for are kept even when no font can be made; m_available tells
    // whether m_font may be used.
    if (family == nullptr || !family->IsAvailable()) {
        m_lastStatus = family == nullptr ? InvalidParameter : FontFamilyNotFound;
        return;
    }
    Make(family->GetQtName(), ToPixels(emSize, unit), style);
}

Font::Font(const wchar_t* familyName, REAL emSize, INT style, Unit unit, const void*)
    : m_size(emSize), m_unit(unit), m_style(style) {
    const FontFamily family(familyName);
    if (!family.IsAvailable()) {
        m_lastStatus = FontFamilyNotFound;
        return;
    }
    Make(family.GetQtName(), ToPixels(emSize, unit), style);
}

// A null handle turns into a null description, which the next constructor reports as
// InvalidParameter.
Font::Font(HDC, HFONT font) : Font(nullptr, font != nullptr ? &font->logFont : nullptr) {}

Font::Font(HDC, const LOGFONTW* description) : m_unit(UnitPixel) {
    if (description == nullptr) {
        m_lastStatus = InvalidParameter;
        return;
    }
    REAL pixels = 0;
    // The em size has to come from this conversion, because a positive lfHeight is a cell height
    // and cannot be used as a font size directly.
    const QFont font = QFontFromLogFont(*description, &pixels);
    // The style knows bold or not bold, so intermediate weights are lost: 600 is made as 700, and
    // 500 as 400.
    INT style = description->lfWeight >= 600 ? FontStyleBold : FontStyleRegular;
    if (description->lfItalic) style |= FontStyleItalic;
    if (description->lfUnderline) style |= FontStyleUnderline;
    if (description->lfStrikeOut) style |= FontStyleStrikeout;
    m_size = pixels;
    m_style = style;
    const QString face = FaceName(*description);
    if (!CanCreateFontFamily(face.toStdWString())) {
        m_lastStatus = FontFamilyNotFound;
        return;
    }
    Make(face, pixels, style);
}

Font::Font(const QFont& font) : m_unit(UnitPixel) {
    InstallFontAliases();
    const REAL pixels = font.pixelSize() > 0 ? REAL(font.pixelSize()) : REAL(font.pointSizeF()) * kPixelsPerPoint;
    INT style = font.bold() ? FontStyleBold : FontStyleRegular;
    if (font.italic()) style |= FontStyleItalic;
    if (font.underline()) style |= FontStyleUnderline;
    if (font.strikeOut()) style |= FontStyleStrikeout;
    m_size = pixels;
    m_style = style;
    // The size is judged before the family, so a font that fails on both counts reports
    // InvalidParameter. The negated comparison catches NaN.
    if (!(pixels > 0) || pixels > kMaxPixelSize || !CanCreateFontFamily(font.family().toStdWString())) {
        m_lastStatus = !(pixels > 0) || pixels > kMaxPixelSize ? InvalidParameter : FontFamilyNotFound;
        return;
    }
    // Starting from the caller's font keeps its exact weight and other settings, which Make would
    // reduce to the four style flags.
    m_font = font;
    m_font.setPointSizeF(pixels / kPixelsPerPoint);
    m_font.setHintingPreference(QFont::PreferVerticalHinting);
    m_pixelSize = pixels;
    m_available = true;
}

// Expects a family already found to be available. When the size is refused, m_available is not
// set, and GetHeight, GetFamily and GetLogFontW then fail instead of using m_font.
void Font::Make(const QString& family, REAL pixelSize, INT style) {
    // Negated comparisons refuse NaN as well as zero, negative and oversized values.
    if (!(pixelSize > 0) || !(pixelSize <= kMaxPixelSize)) {
        m_lastStatus = InvalidParameter;
        return;
    }
    InstallFontAliases();
    m_font = QFont(family);
    // QFont's pixel size is whole; a point size at 96 dpi keeps 16.875 px as it is.
    m_font.setPointSizeF(pixelSize / kPixelsPerPoint);
    m_font.setWeight((style & FontStyleBold) ? QFont::Bold : QFont::Normal);
    m_font.setItalic((style & FontStyleItalic) != 0);
    m_font.setUnderline((style & FontStyleUnderline) != 0);
    m_font.setStrikeOut((style & FontStyleStrikeout) != 0);
    // Whole-pixel advances would undo the fraction; glyphs still snap to the grid vertically.
    m_font.setHintingPreference(QFont::PreferVerticalHinting);
    m_pixelSize = pixelSize;
    m_available = true;
    m_lastStatus = Ok;
}

Status Font::GetLastStatus() const {
    const Status status = m_lastStatus;
    m_lastStatus = Ok;
    return status;
}

Status Font::GetFamily(FontFamily* family) const {
    if (family == nullptr) return InvalidParameter;
    if (!m_available) return m_lastStatus = FontFamilyNotFound;
    *family = FontFamily(m_font.family().toStdWString().c_str());
    return Ok;
}

REAL Font::GetHeight(const Graphics*) const { return GetHeight(96.0f); }

REAL Font::GetHeight(REAL dpi) const {
    if (!m_available) return 0;
    const ScaledFont scaled = ScaleForFont(m_font);
    // With 16.875 px, a line spacing of 20 measured at 17 px gives 20 * 0.9926 = 19.85 at 96 dpi,
    // and twice that at 192.
    return REAL(QFontMetricsF(scaled.font).lineSpacing() * scaled.scale * dpi / 96.0);
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* description) const {
    if (description == nullptr) return InvalidParameter;
    if (!m_available) return m_lastStatus = FontFamilyNotFound;
    *description = LOGFONTW{};
    // Negative marks an em height. The fraction is lost: 16.875 becomes -17, so a font rebuilt
    // from this description is slightly larger.
    description->lfHeight = -LONG(std::lround(m_pixelSize));
    description->lfWeight = (m_style & FontStyleBold) ? 700 : 400;
    description->lfItalic = (m_style & FontStyleItalic) ? 1 : 0;
    description->lfUnderline = (m_style & FontStyleUnderline) ? 1 : 0;
    description->lfStrikeOut = (m_style & FontStyleStrikeout) ? 1 : 0;
    const std::wstring face = m_font.family().left(31).toStdWString();
    std::copy(face.begin(), face.end(), description->lfFaceName);
    return Ok;
}

QFont QFontFromLogFont(const LOGFONTW& description, REAL* emPixels) {
    InstallFontAliases();
    QFont font(FaceName(description));
    // Weight 0 means no preference and becomes normal; other values are forced into the range 1 to
    // 1000 that QFont accepts.
    const LONG weight = description.lfWeight == 0 ? 400 : std::clamp<LONG>(description.lfWeight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(description.lfItalic != 0);
    font.setUnderline(description.lfUnderline != 0);
    font.setStrikeOut(description.lfStrikeOut != 0);
    font.setHintingPreference(QFont::PreferVerticalHinting);

    // Clamping before std::abs matters: the most negative LONG has no positive counterpart.
    const LONG height = description.lfHeight == 0 ? kDefaultGdiHeight
                                                  : std::clamp<LONG>(description.lfHeight, -LONG(kMaxPixelSize), LONG(kMaxPixelSize));
    REAL pixels = REAL(std::abs(height));
    if (height > 0) {
        // A positive height is the cell (ascent + descent): find the em size that fills it.
        QFont probe = font;
        // Measured at 100 px and scaled in proportion: if the cell is 125 px there, a height of 20
        // gives an em size of 20 * 100 / 125 = 16 px.
        probe.setPointSizeF(100.0 / kPixelsPerPoint);
        const QFontMetricsF metrics(probe, Dpi96Device());
        const qreal cell = metrics.ascent() + metrics.descent();
        // Without usable metrics the height itself serves as the em size.
        if (cell > 0) pixels = REAL(height * 100.0 / cell);
    }
    font.setPointSizeF(pixels / kPixelsPerPoint);
    if (emPixels != nullptr) *emPixels = pixels;
    return font;
}

}  // namespace kvgdi

// Both forms are kept: the Font constructor for an HFONT reads logFont, while GDI text draws with
// font, so the two must describe the same thing.
HFONT__::HFONT__(const LOGFONTW& description)
    : GdiObject(kvgdi::GdiObjectKind::Font), logFont(description), font(kvgdi::QFontFromLogFont(description)) {}
