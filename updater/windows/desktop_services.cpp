// The updater's seams on the window layer.
#include "windows/desktop_services.h"

#include <cwchar>

#include <kvwin/menu.h>
#include <kvwin/messages.h>
#include <kvwin/msgbox.h>
#include <kvwin/queue.h>
#include <kvwin/shell.h>
#include <kvwin/single_instance.h>
#include <kvwin/tray.h>
#include <kvwin/window_api.h>

#include <karvo/text_codec.h>

#include "ui/updater_resources.h"

namespace updater {
namespace {

// The close request's data code (its record carries no data).
constexpr ULONG_PTR kCopyDataCloseAll = 9;

}  // namespace

WindowLayerDesktop::WindowLayerDesktop() = default;
WindowLayerDesktop::~WindowLayerDesktop() = default;

bool WindowLayerDesktop::HoldSingleInstance() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_instance && !m_instance->AlreadyExists()) return true;
    m_instance = std::make_unique<kvwin::SingleInstanceLock>(kSingleInstanceName);
    return !m_instance->AlreadyExists();
}

bool WindowLayerDesktop::SendCloseRequest(const std::wstring& title, int timeoutMs) {
    HWND window = ::FindWindow(nullptr, title.c_str());
    if (window == nullptr) return false;
    COPYDATASTRUCT request{kCopyDataCloseAll, 0, nullptr};
    DWORD_PTR answer = 0;
    // A client that does not answer in time is counted all the same: it was asked.
    ::SendMessageTimeout(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG,
                         static_cast<UINT>(timeoutMs), &answer);
    return true;
}

bool WindowLayerDesktop::OpenAddress(const std::string& address) {
    return kvwin::OpenWebAddress(karvo::Utf8ToWide(address).c_str());
}

bool WindowLayerDesktop::StartProgram(const std::filesystem::path& program, const std::filesystem::path& workFolder) {
    // The window layer takes wide text, which holds only well-formed UTF-8: a path cut short
    // at a byte that is not could name another file than the one that was checked.
    std::wstring path = karvo::Utf8ToWide(program.native());
    std::wstring folder = karvo::Utf8ToWide(workFolder.native());
    if (karvo::WideToUtf8(path) != program.native() || karvo::WideToUtf8(folder) != workFolder.native()) return false;
    return kvwin::StartProgram(path.c_str(), nullptr, folder.c_str());
}

bool WindowLayerDesktop::StartProgramFile(int programFd, const std::filesystem::path& program,
                                          const std::filesystem::path& workFolder) {
    std::wstring folder = karvo::Utf8ToWide(workFolder.native());
    if (karvo::WideToUtf8(folder) != workFolder.native()) return false;
    // The path only names the program to itself; a name that is not UTF-8 shows shortened.
    return kvwin::StartProgramFile(programFd, karvo::Utf8ToWide(program.native()).c_str(), nullptr, folder.c_str());
}

WindowLayerTray::~WindowLayerTray() { Remove(); }

bool WindowLayerTray::Create(HWND window, UINT callbackMessage, const std::wstring& tip, int iconResource, UINT id) {
    if (m_added || window == nullptr) return false;
    std::span<const unsigned char> picture = FindUpdaterResource(iconResource);
    HICON icon = kvwin::LoadIconData(picture.data(), picture.size());
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_TIP | (icon ? NIF_ICON : 0u);
    data.uCallbackMessage = callbackMessage;
    data.hIcon = icon;
    std::wcsncpy(data.szTip, tip.c_str(), std::size(data.szTip) - 1);
    m_added = Shell_NotifyIcon(NIM_ADD, &data) != FALSE;
    if (icon) DestroyIcon(icon);   // the notification area keeps its own copy
    if (m_added) {
        m_window = window;
        m_id = id;
    }
    return m_added;
}

void WindowLayerTray::Remove() {
    if (!m_added) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_window;
    data.uID = m_id;
    Shell_NotifyIcon(NIM_DELETE, &data);
    m_added = false;
}

UINT WindowLayerTray::TrackMenu(HWND window, const std::vector<MenuItem>& items) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return 0;
    for (const MenuItem& item : items) {
        AppendMenu(menu, MF_STRING, item.command, item.text.c_str());
        if (item.isDefault) SetMenuDefaultItem(menu, item.command, FALSE);
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr));
    DestroyMenu(menu);
    return chosen;
}

void ShowWindowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    ::MessageBox(owner, text.c_str(), caption.c_str(), type);
}

}  // namespace updater
