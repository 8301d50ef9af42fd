// The main dialog's client size, which the score window and the pitch curve lay
// themselves out by: the kit's main dialog, else the given window (its stand-in in tests).
#pragma once

#include "kvwin/wnd.h"
#include "uikit/foundation_dialog.h"
#include "uikit/kit_context.h"

inline SIZE MainClientSize(const kvwin::Wnd* fallback) {
    const kvwin::Wnd* main = uikit::GetKitHost().mainDialog;
    if (main == nullptr || main->GetSafeHwnd() == nullptr) main = fallback;
    RECT client{};
    if (main != nullptr) main->GetClientRect(&client);
    return {client.right - client.left, client.bottom - client.top};
}
