/*
 * Turns the elements of a UI definition into typed records for backgrounds, buttons, controls,
 * strings and images. Positions and sizes are multiplied by the scale and truncated toward zero,
 * while ids, flags and colours are taken as written. Missing attributes become 0 or empty text, so
 * no reader reports a failure. The right and bottom edges are worked out differently per record
 * type, which can move an edge by a pixel.
 */
#include "uikit/ui_records.h"

#include <algorithm>

#include "uikit/ui_definition.h"
#include "uikit/ui_numbers.h"

using uikit::ScaleDesign;

// Fills a record the caller owns; fields not assigned here keep their earlier values.
void ReadBackgroundDef(const UIElement& element, double scale, UIBackgroundDef& record) {
    record.imageName = element.Text(L"IMAGEF");
    record.fileName = record.imageName;
    record.left = ScaleDesign(element.Number(L"LEFT"), scale);
    record.top = ScaleDesign(element.Number(L"TOP"), scale);
    record.width = ScaleDesign(element.Number(L"WIDTH"), scale);
    record.height = ScaleDesign(element.Number(L"HEIGHT"), scale);
    record.title = element.Text(L"CONTENT");
}

UIButtonDef ReadButtonDef(const UIElement& element, double scale) {
    UIButtonDef button;
    button.resId = element.Number(L"RESID");
    button.left = ScaleDesign(element.Number(L"LEFT"), scale);
    button.top = ScaleDesign(element.Number(L"TOP"), scale);
    button.right = ScaleDesign(element.Number(L"RIGHT"), scale);
    button.bottom = ScaleDesign(element.Number(L"BOTTOM"), scale);
    button.width = ScaleDesign(element.Number(L"WIDTH"), scale);
    button.height = ScaleDesign(element.Number(L"HEIGHT"), scale);
    // The rectangle comes from the scaled position and size, each truncated first; the RIGHT and
    // BOTTOM values do not enter it. Left 3 and width 3 at 1.5 give 4 and 4, so the right edge is
    // 8.
    button.rect = RECT{button.left, button.top, uikit::SpanEnd(button.left, button.width),
                       uikit::SpanEnd(button.top, button.height)};
    button.caption = element.Text(L"CONTENT");
    button.responseNumKey = element.Number(L"RESPONSE_NUMKEY");
    button.is2Line = element.Number(L"IS2LINE");
    button.alpha = element.Number(L"ALPHA");
    button.normalImage = element.Text(L"NORMAL_IMAGE_RESID");
    button.downImage = element.Text(L"DOWN_IMAGE_RESID");
    button.overImage = element.Text(L"OVER_IMAGE_RESID");
    button.disableImage = element.Text(L"DISABLE_IMAGE_RESID");
    return button;
}

UIControlDef ReadControlDef(const UIElement& element, double scale) {
    UIControlDef control;
    control.resId = element.Number(L"RESID");
    const int left = ScaleDesign(element.Number(L"LEFT"), scale);
    const int top = ScaleDesign(element.Number(L"TOP"), scale);
    // The unscaled size goes in here, because ScaledEndFromStart does the scaling; passing a
    // scaled width would scale it twice.
    control.rect = RECT{left, top, uikit::ScaledEndFromStart(left, element.Number(L"WIDTH"), scale),
                        uikit::ScaledEndFromStart(top, element.Number(L"HEIGHT"), scale)};
    control.text = element.Text(L"CONTENT");
    return control;
}

UIStringDef ReadStringDef(const UIElement& element, double scale) {
    UIStringDef string;
    // The same attribute is kept as text and as a number: UIWindowRecords files strings under the
    // text, and FindString searches by the number. A RESID that is not numeric has the number 0.
    string.key = element.Text(L"RESID");
    string.resId = element.Number(L"RESID");
    string.text = element.Text(L"CONTENT");
    const int left = element.Number(L"LEFT");
    const int top = element.Number(L"TOP");
    // Unlike a button's, these edges are truncated once, after adding: left 3 and width 3 at 1.5
    // give a right edge of 9, not 8. That is why left and top are kept unscaled above.
    string.rect = RECT{ScaleDesign(left, scale), ScaleDesign(top, scale),
                       uikit::ScaledEndFromSum(left, element.Number(L"WIDTH"), scale),
                       uikit::ScaledEndFromSum(top, element.Number(L"HEIGHT"), scale)};
    string.center = element.Number(L"CENTER");
    string.red = static_cast<BYTE>(element.Number(L"RED"));   // modulo 256
    string.green = static_cast<BYTE>(element.Number(L"GREEN"));
    string.blue = static_cast<BYTE>(element.Number(L"BLUE"));
    // The font size follows the layout's scale, so text grows with its rectangle.
    string.fontSize = ScaleDesign(element.Number(L"SIZEFONT"), scale);
    string.shown = element.Number(L"BISSHOW");
    string.underline = element.Number(L"ISUNDERLINE");
    return string;
}

UIImageDef ReadImageDef(const UIElement& element, double scale) {
    UIImageDef image;
    image.name = element.Text(L"Name");
    image.src = element.Text(L"SRC");
    image.left = ScaleDesign(element.Number(L"LEFT"), scale);
    image.top = ScaleDesign(element.Number(L"TOP"), scale);
    image.width = ScaleDesign(element.Number(L"WIDTH"), scale);
    image.height = ScaleDesign(element.Number(L"HEIGHT"), scale);
    return image;
}

// A left or top of -1 asks for centring on that axis alone. A record 300 wide on a main record of
// 800 gets left (800 - 300) / 2 = 250; one wider than the main record gets 0 rather than a
// negative place.
void CentreOnMainRecord(UIBackgroundDef& record, const UIBackgroundDef& mainRecord) {
    // In a wider type: both records come from the definition file.
    if (record.left == -1) record.left = int(std::max(0LL, ((long long)mainRecord.width - record.width) / 2));
    if (record.top == -1) record.top = int(std::max(0LL, ((long long)mainRecord.height - record.height) / 2));
}
