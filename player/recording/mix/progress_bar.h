// What the two progress dialogs of the save road share: the bar's pictures, its
// rectangle from the definition's "RectPross", and the outlined percent text.
#pragma once

#include <string>

#include "kvgdi/gdi_types.h"

namespace kvgdi {
class Bitmap;
class Graphics;
}
class CKarvoFoundationDlg;

namespace recording {

inline constexpr const wchar_t* kProgressFillPicture = L"CRecordMixDlg\\IamgePross";
inline constexpr const wchar_t* kProgressBackPicture = L"CRecordMixDlg\\IamgeProssBK";

struct ProgressBarPictures {
    kvgdi::Bitmap* fill = nullptr;
    kvgdi::Bitmap* back = nullptr;
    bool Loaded() const { return fill != nullptr && back != nullptr; }
};
ProgressBarPictures LoadProgressBarPictures();

// The rectangle of the window's STRING element "RectPross" (then no longer drawn as a
// text), or the fallback when it has none.
RECT ProgressBarRect(CKarvoFoundationDlg& dialog, const RECT& fallback);

// "45 %" centred in the rectangle, white with a black outline, bold, 15 pixels of the
// application's font.
void DrawOutlinedPercent(kvgdi::Graphics& graphics, const RECT& bar, int percent);

}  // namespace recording
