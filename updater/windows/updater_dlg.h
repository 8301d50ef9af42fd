// CUpdaterDlg: the progress window. Hidden from the start; shown when an installation is
// due or when the member asks from the notification area. It owns the updater's work and
// hands the work's messages to it.
#pragma once

#include <kvwin/dialog.h>

#include <memory>

#include "core/updater_session.h"
#include "windows/suite_controls.h"
#include "windows/window_services.h"

namespace updater {

class CAboutDlg;
class ProgressWindowView;
class WindowPort;

class CUpdaterDlg : public kvwin::Dialog {
public:
    CUpdaterDlg(UpdaterPaths paths, WindowServices services, SessionOptions options = {});
    ~CUpdaterDlg() override;   // ends the work's steps once the window is gone

    UpdaterSession& Session() { return *m_session; }
    const WindowServices& Services() const { return m_services; }
    const UpdaterPaths& Paths() const { return m_paths; }

    // Called by the view on this window's thread.
    void SetItemText(int controlId, const std::wstring& text);
    void SetProgressPos(int percent);
    void RestoreFromTray();
    void MinimizeToTray();
    void HideForPrompt();
    void RunPrompt();

    // The prompt while it is up (set and cleared by the prompt).
    void SetCurrentPrompt(CAboutDlg* prompt) { m_prompt = prompt; }
    CAboutDlg* CurrentPrompt() const { return m_prompt; }
    // Where the window stood when it was made (it comes back there).
    const RECT& StartRect() const { return m_startRect; }
    int ProgressPos() const { return m_progress.GetPos(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnTrayNotification(UINT id, UINT mouseMessage);

    const UpdaterPaths m_paths;
    const WindowServices m_services;
    std::shared_ptr<WindowPort> m_port;
    std::shared_ptr<ProgressWindowView> m_view;
    std::unique_ptr<UpdaterSession> m_session;

    RECT m_startRect{};
    bool m_shown = false;        // shown since start-up: the start-up hide no longer applies
    bool m_trayIcon = false;
    CAboutDlg* m_prompt = nullptr;
    ProgressCtrl m_progress;
    SuiteText m_texts[4];
    FlatButton m_buttons[2];
};

}  // namespace updater
