// What the updater's windows need of the desktop besides the work's seams: the tray icon
// with its menu, and message boxes. The window layer's desktop part provides them; tests
// give fakes.
#pragma once

#include <kvwin/types.h>

#include <functional>
#include <string>

#include "core/updater_seams.h"

namespace updater {

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Adds the icon; its mouse messages come to window as callbackMessage, with the icon's
    // id in wParam and the mouse message in lParam.
    virtual bool Create(HWND window, UINT callbackMessage, const std::wstring& tip, int iconResource, UINT id) = 0;
    virtual void Remove() = 0;
    // Shows the menu of the icon (its items as given) at the cursor and returns the
    // chosen command, 0 when none was chosen.
    struct MenuItem {
        UINT command;
        std::wstring text;
        bool isDefault;
    };
    virtual UINT TrackMenu(HWND window, const std::vector<MenuItem>& items) = 0;
};

// A modal box with an OK button over the owner, with the icon of type (MB_ICON...);
// callable from any thread.
using MessageBoxFunction =
    std::function<void(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;

struct WindowServices {
    Desktop* desktop = nullptr;
    TrayIcon* tray = nullptr;
    MessageBoxFunction messageBox;
};

}  // namespace updater
