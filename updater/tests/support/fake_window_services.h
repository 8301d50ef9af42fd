// Fakes of what the updater's windows need of the desktop: the tray icon with its menu and
// message boxes, recording what the windows asked for.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "windows/window_services.h"

namespace testing_support {

class FakeTray : public updater::TrayIcon {
public:
    bool Create(HWND window, UINT callbackMessage, const std::wstring& tip, int iconResource, UINT id) override;
    void Remove() override { ++removed; }
    UINT TrackMenu(HWND window, const std::vector<MenuItem>& items) override;

    int created = 0;
    int removed = 0;
    UINT callbackMessage = 0;
    std::wstring tip;
    int iconResource = 0;
    UINT id = 0;
    std::vector<MenuItem> menu;   // as last shown
    UINT menuAnswer = 0;          // what TrackMenu returns
};

class FakeMessageBoxes {
public:
    updater::MessageBoxFunction Function();
    std::vector<std::pair<std::wstring, std::wstring>> Shown() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<std::wstring, std::wstring>> m_shown;   // guarded by m_lock
};

}  // namespace testing_support
