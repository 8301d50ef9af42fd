// A page whose template holds an edit (2001) and a slider's static (2002), for the tests
// of the skinned edit and slider.
#pragma once

#include "kvwin/dialog.h"

namespace uikit::test {

inline constexpr UINT kControlPageTemplate = 7201;
inline constexpr int kEditId = 2001;
inline constexpr int kSliderId = 2002;
// The four values are left, top, right and bottom, not sizes: the edit is 200 by 30 and the slider
// 140 by 20.
inline constexpr RECT kEditRect{20, 40, 220, 70};
inline constexpr RECT kSliderRect{20, 100, 240, 120};

inline const char* const kControlPageDefinition = R"(<ControlPage>
    <BACKGROUND IMAGEF="Page\BK" WIDTH="480" HEIGHT="320"/>
    <BUTTON RESID="101" LEFT="320" TOP="320" WIDTH="64" HEIGHT="64"/>
  </ControlPage>)";

// Has to run before a page is created from kControlPageTemplate, as the id means nothing until a
// template is registered under it.
inline void RegisterControlPageTemplate() {
    kvwin::DialogTemplate page;
    page.style = WS_POPUP;
    page.width = 300;
    page.height = 200;
    // Template entries take a width and a height, hence the subtractions. SS_NOTIFY matters for
    // the slider: in Win32 a static without it lets the mouse through to its parent.
    page.controls = {
        {L"Edit", kEditId, L"", WS_VISIBLE | WS_TABSTOP, kEditRect.left, kEditRect.top, kEditRect.right - kEditRect.left,
         kEditRect.bottom - kEditRect.top},
        {L"Static", kSliderId, L"", WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, kSliderRect.left, kSliderRect.top,
         kSliderRect.right - kSliderRect.left, kSliderRect.bottom - kSliderRect.top},
    };
    kvwin::RegisterDialogTemplate(kControlPageTemplate, page);
}

}  // namespace uikit::test
