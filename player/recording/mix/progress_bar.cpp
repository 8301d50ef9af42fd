/*
 * Helpers for dialogs with a progress bar: they fetch the bar's two pictures from the image store,
 * find its place in the dialog's definition and draw a percent text that reads on light and dark
 * parts alike. The pictures come back as plain pointers, so callers test Loaded before drawing
 * with them.
 */
#include "progress_bar.h"

#include <cwchar>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "uikit/foundation_dialog.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"

namespace recording {

namespace {

constexpr float kPercentFontPixels = 15.0f;

}  // namespace

ProgressBarPictures LoadProgressBarPictures() {
    const CImageResManager* store = CImageResManager::GetInstance();
    return {store->GetImage(kProgressFillPicture), store->GetImage(kProgressBackPicture)};
}

RECT ProgressBarRect(CKarvoFoundationDlg& dialog, const RECT& fallback) {
    UIStringDef* element = dialog.Records().FindStringByKey(L"RectPross");
    if (element == nullptr) return fallback;
    element->shown = 0;
    // Returned as a copy, so a later change to the element does not move the bar.
    return element->rect;
}

void DrawOutlinedPercent(kvgdi::Graphics& graphics, const RECT& bar, int percent) {
    wchar_t text[32];
    // The percent sign is passed as an argument, so the format needs no escaped one.
    std::swprintf(text, 32, L"%d %s", percent, L"%");
    const kvgdi::Font font(uikit::GetApplicationFontName().c_str(), kPercentFontPixels, kvgdi::FontStyleBold,
                           kvgdi::UnitPixel);
    kvgdi::StringFormat format(kvgdi::StringFormatFlagsLineLimit);
    format.SetAlignment(kvgdi::StringAlignmentCenter);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
    const kvgdi::RectF area(static_cast<kvgdi::REAL>(bar.left), static_cast<kvgdi::REAL>(bar.top),
                            static_cast<kvgdi::REAL>(bar.right - bar.left), static_cast<kvgdi::REAL>(bar.bottom - bar.top));
    const kvgdi::SolidBrush black(kvgdi::Color(0xFF000000));
    const kvgdi::SolidBrush white(kvgdi::Color(0xFFFFFFFF));
    // The outline is the same text in black, shifted one pixel up, down, left and right. The white
    // text has to be drawn last, or the black copies would cover it.
    const kvgdi::PointF steps[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const kvgdi::PointF& step : steps) {
        kvgdi::RectF moved(area.X + step.X, area.Y + step.Y, area.Width, area.Height);
        graphics.DrawString(text, -1, &font, moved, &format, &black);
    }
    graphics.DrawString(text, -1, &font, area, &format, &white);
}

}  // namespace recording
