// The updater's seams on the window layer: its single-instance lock, the close request to
// the client programs' windows, the member's browser, the notification icon with its menu
// and message boxes. The program plugs these in; tests of the windows use fakes.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/updater_seams.h"
#include "windows/window_services.h"

namespace kvwin {
class SingleInstanceLock;
}

namespace updater {

// The name of the updater's single-instance lock.
inline constexpr const wchar_t* kSingleInstanceName = L"Updater";

class WindowLayerDesktop : public Desktop {
public:
    WindowLayerDesktop();
    ~WindowLayerDesktop() override;

    bool HoldSingleInstance() override;
    bool SendCloseRequest(const std::wstring& title, int timeoutMs) override;
    bool OpenAddress(const std::string& address) override;
    bool StartProgram(const std::filesystem::path& program, const std::filesystem::path& workFolder) override;
    bool StartProgramFile(int programFd, const std::filesystem::path& program,
                          const std::filesystem::path& workFolder) override;

private:
    std::mutex m_lock;
    std::unique_ptr<kvwin::SingleInstanceLock> m_instance;   // guarded by m_lock; held until the end
};

class WindowLayerTray : public TrayIcon {
public:
    ~WindowLayerTray() override;

    bool Create(HWND window, UINT callbackMessage, const std::wstring& tip, int iconResource, UINT id) override;
    void Remove() override;
    UINT TrackMenu(HWND window, const std::vector<MenuItem>& items) override;

private:
    HWND m_window = nullptr;
    UINT m_id = 0;
    bool m_added = false;
};

// A box with an OK button and the icon of type, owned by owner; from any thread.
void ShowWindowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

}  // namespace updater
