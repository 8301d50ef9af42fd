#include "uikit/skin_font.h"

#include "uikit/kit_context.h"

kvgdi::Font* GetDefaultSkinFont() {
    // Made once the program has chosen its font; never destroyed, as buttons may draw
    // during the program's exit.
    static kvgdi::Font* const font = new kvgdi::Font(uikit::GetApplicationFontName().c_str(),
                                                     uikit::GetKitProfile().skinFontPixels, kvgdi::FontStyleRegular,
                                                     kvgdi::UnitPixel);
    return font;
}
