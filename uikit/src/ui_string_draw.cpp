// Drawing a definition's text: the one text routine the dialogs and pages share.
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "uikit/kit_context.h"
#include "uikit/ui_records.h"

// Builds the brush, font and format anew for each call from the record's fields and the kit's
// profile. A null graphics or a string marked as not shown draws nothing.
void UIStringDef::Draw(kvgdi::Graphics* graphics) const {
    if (graphics == nullptr || shown == 0) return;
    const kvgdi::SolidBrush brush(kvgdi::Color(uikit::GetKitProfile().stringAlpha, red, green, blue));
    int style = kvgdi::FontStyleRegular;
    if (bold != 0) style |= kvgdi::FontStyleBold;
    if (underline != 0) style |= kvgdi::FontStyleUnderline;
    // A record without a font family of its own falls back to the application's font.
    const std::wstring& family = fontFamily.empty() ? uikit::GetApplicationFontName() : fontFamily;
    const kvgdi::Font font(family.c_str(), kvgdi::REAL(fontSize), style, kvgdi::UnitPixel);

    kvgdi::StringFormat centred;
    // Stays null for text that is not centred, which is then drawn without a format object.
    const kvgdi::StringFormat* format = nullptr;
    if (center != 0) {
        centred.SetAlignment(kvgdi::StringAlignmentCenter);
        centred.SetLineAlignment(kvgdi::StringAlignmentCenter);
        centred.SetFormatFlags(kvgdi::StringFormatFlagsLineLimit);
        centred.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
        format = &centred;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A definition may leave out WIDTH or HEIGHT, which gives an empty rectangle. Such text is
    // drawn from its top left point, with no layout box to hold it.
    if (width <= 0 || height <= 0) {
        graphics->DrawString(text.c_str(), -1, &font, kvgdi::PointF(kvgdi::REAL(rect.left), kvgdi::REAL(rect.top)),
                             format, &brush);
        return;
    }
    graphics->DrawString(text.c_str(), -1, &font,
                         kvgdi::RectF(kvgdi::REAL(rect.left), kvgdi::REAL(rect.top), kvgdi::REAL(width),
                                      kvgdi::REAL(height)),
                         format, &brush);
}
