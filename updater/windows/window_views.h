// The work's views of the two windows. Calls come from any thread and run on the window's
// thread; once a window is gone they do nothing.
#pragma once

#include <kvwin/types.h>

#include <atomic>

#include "core/updater_seams.h"
#include "windows/window_services.h"

namespace updater {

class ProgressWindowView : public ProgressView {
public:
    explicit ProgressWindowView(MessageBoxFunction messageBox) : m_messageBox(std::move(messageBox)) {}
    void SetWindow(HWND window) { m_window = window; }

    void SetItemText(int controlId, const std::wstring& text) override;
    void SetProgressPos(int percent) override;
    void RestoreFromTray() override;
    void HideForPrompt() override;
    void RunPrompt() override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override;
    void Close() override;

private:
    MessageBoxFunction m_messageBox;
    std::atomic<HWND> m_window{nullptr};
};

class PromptWindowView : public PromptView {
public:
    explicit PromptWindowView(MessageBoxFunction messageBox) : m_messageBox(std::move(messageBox)) {}
    void SetWindow(HWND window) { m_window = window; }

    void SetItemText(int controlId, const std::wstring& text) override;
    void ShowInstalling() override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override;
    void Close() override;

private:
    MessageBoxFunction m_messageBox;
    std::atomic<HWND> m_window{nullptr};
};

}  // namespace updater
