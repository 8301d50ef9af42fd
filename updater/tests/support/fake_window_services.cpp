/*
 * Records what a window asks of its tray icon and message boxes, and answers from values the test
 * sets beforehand.
 */
#include "support/fake_window_services.h"

namespace testing_support {

bool FakeTray::Create(HWND, UINT message, const std::wstring& tipText, int icon, UINT iconId) {
    ++created;
    callbackMessage = message;
    tip = tipText;
    iconResource = icon;
    id = iconId;
    return true;
}

UINT FakeTray::TrackMenu(HWND, const std::vector<MenuItem>& items) {
    menu = items;
    return menuAnswer;
}

updater::MessageBoxFunction FakeMessageBoxes::Function() {
    // The function keeps a bare pointer to this object, so the object must outlive every copy of
    // it.
    return [this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_shown.emplace_back(text, caption);
    };
}

std::vector<std::pair<std::wstring, std::wstring>> FakeMessageBoxes::Shown() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_shown;
}

}  // namespace testing_support
