/*
 * Hands kvwin pointers to kvgdi functions, so painting and font lookup go through these hooks.
 */
#include "windows/drawing_hooks.h"

#include <kvgdi/window_dc.h>
#include <kvwin/gdi_bridge.h>

namespace updater {

void ConnectDrawingToWindows() {
    kvwin::SetPaintDcHooks({&kvgdi::OpenPainterDc, &kvgdi::ClosePainterDc});
    kvwin::SetFontResolver(&kvgdi::ResolveGdiFont);
}

}  // namespace updater
