// Font families and fonts. Sizes may be fractional pixels; the Chinese family names the
// programs ask for resolve to the CJK fonts Debian ships through an alias table.
#pragma once

#include <QFont>
#include <memory>
#include <string>

#include "kvgdi/gdiplus_types.h"

namespace kvgdi {

class Graphics;

// Installs the alias table (each asked-for family to the installed fonts that stand in for
// it). Every FontFamily and Font installs it; calling it again does nothing. Needs a
// QGuiApplication, as every font does.
void InstallFontAliases();

// True when the family, or a font that stands in for it, is installed.
bool CanCreateFontFamily(const std::wstring& name);

class FontFamily {
public:
    FontFamily() = default;   // no family: not available
    explicit FontFamily(const wchar_t* name, const void* fontCollection = nullptr);

    BOOL IsAvailable() const { return m_available ? 1 : 0; }
    // FontFamilyNotFound when no installed font can stand for the name; reading resets it.
    Status GetLastStatus() const;
    Status GetFamilyName(WCHAR name[32], WORD language = 0) const;
    const QString& GetQtName() const { return m_name; }

private:
    QString m_name;
    bool m_available = false;
    mutable Status m_lastStatus = Ok;
};

class Font {
public:
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const wchar_t* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const void* fontCollection = nullptr);
    // From a GDI font, as a window's device context would draw it.
    Font(HDC dc, HFONT font);
    Font(HDC dc, const LOGFONTW* description);
    // From a Qt font (its pixel or point size at 96 dpi).
    explicit Font(const QFont& font);

    std::unique_ptr<Font> Clone() const { return std::make_unique<Font>(*this); }

    // A font whose family cannot be made is not available and draws nothing.
    BOOL IsAvailable() const { return m_available ? 1 : 0; }
    Status GetLastStatus() const;
    REAL GetSize() const { return m_size; }
    Unit GetUnit() const { return m_unit; }
    INT GetStyle() const { return m_style; }
    Status GetFamily(FontFamily* family) const;
    // The line spacing in pixels.
    REAL GetHeight(const Graphics* graphics) const;
    REAL GetHeight(REAL dpi) const;
    // A GDI description of the font (negative height: the em size in whole pixels).
    Status GetLogFontW(const Graphics* graphics, LOGFONTW* description) const;

    // The em size in pixels, and the Qt font that draws it on 96-dpi images.
    REAL GetPixelSize() const { return m_pixelSize; }
    const QFont& GetQFont() const { return m_font; }

private:
    void Make(const QString& family, REAL pixelSize, INT style);

    QFont m_font;
    REAL m_size = 0;
    REAL m_pixelSize = 0;
    Unit m_unit = UnitPixel;
    INT m_style = FontStyleRegular;
    bool m_available = false;
    mutable Status m_lastStatus = Ok;
};

// The Qt font for a GDI description, and the em size in pixels it stands for.
QFont QFontFromLogFont(const LOGFONTW& description, REAL* emPixels = nullptr);

// Paints and measures happen at 96 dpi whatever the screen says.
const QPaintDevice* Dpi96Device();

}  // namespace kvgdi
