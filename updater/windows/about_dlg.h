// CAboutDlg: the update prompt. It asks whether to install now (answered with the mouse
// only) and then shows which set-up program is being started.
#pragma once

#include <kvwin/dialog.h>

#include <memory>

#include "windows/html_ctrl.h"
#include "windows/qpl_button.h"
#include "windows/suite_controls.h"

namespace updater {

class CUpdaterDlg;
class InstallSession;
class PromptWindowView;
class WindowPort;

class CAboutDlg : public kvwin::Dialog {
public:
    explicit CAboutDlg(CUpdaterDlg& progress);
    ~CAboutDlg() override;

    // The installing look (called by the view on this window's thread).
    void ShowInstalling();
    const CHtmlCtrl& Page() const { return m_page; }
    CQplButton& UpdateNowButton() { return m_updateNow; }

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    CUpdaterDlg& m_progress;
    std::shared_ptr<WindowPort> m_port;
    std::shared_ptr<PromptWindowView> m_view;
    std::shared_ptr<InstallSession> m_install;
    CHtmlCtrl m_page;
    PictureCtrl m_promptPicture;
    PictureCtrl m_installPicture;
    CQplButton m_updateNow;
    FlatButton m_updateLater;
    SuiteText m_texts[3];
};

}  // namespace updater
