// The update prompt.
#include "windows/about_dlg.h"

#include <kvgdi/graphics.h>
#include <kvwin/keys.h>
#include <kvwin/msgbox.h>
#include <kvwin/queue.h>
#include <kvwin/window_api.h>

#include "core/install_session.h"
#include "core/update_config.h"
#include "core/updater_messages.h"
#include "core/updater_session.h"
#include "ui/updater_look.h"
#include "ui/updater_resources.h"
#include "windows/dialog_templates.h"
#include "windows/updater_dlg.h"
#include "windows/window_port.h"
#include "windows/window_views.h"

namespace updater {
namespace {

// Runs the update prompt: it builds the window's page, pictures, texts and buttons, then joins the
// window to an install session that is told of the answer. OnInitDialog makes the controls first
// and starts the session last, when the port and the view already know the window. From then on
// WindowProc offers messages to the session before the dialog handles them, and OnCommand passes
// on the clicks on the two buttons. ShowInstalling switches to the installing look. The progress
// dialog is given a pointer to this prompt, which OnDestroy clears.
constexpr int kPromptWidth = 360;
constexpr int kPromptHeight = 325;
// The install picture's place while programs are being started.
const RECT kInstallPicturePlace{0, 226, 360, 326};
constexpr kvgdi::ARGB kButtonTransparent = 0xFFFFFF;
// The dialog font, 11 pt at 96 dpi.
constexpr float kPromptTextPixels = 14.67f;
// Parallel to m_texts, which has three elements; an added id needs a larger array.
constexpr int kPromptTextIds[] = {kIdcPromptText, kIdcSetupNameText, kIdcSetupCountText};

}  // namespace

CAboutDlg::CAboutDlg(CUpdaterDlg& progress)
    : Dialog(kPromptDialogTemplate, &progress),
      m_progress(progress),
      m_port(std::make_shared<WindowPort>()),
      m_view(std::make_shared<PromptWindowView>(progress.Services().messageBox)),
      m_page(progress.Services().desktop) {}

// Destroyed here, while the object is still a CAboutDlg, so that messages sent on the way reach
// its overrides and find its members alive.
CAboutDlg::~CAboutDlg() { DestroyWindow(); }

BOOL CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    HWND self = GetSafeHwnd();

    // 360 x 325, centred on the screen, above other windows.
    RECT screen{};
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    // On a 1920 x 1080 screen this gives x = 780 and, rounded down, y = 377.
    int x = screen.left + (screen.right - screen.left - kPromptWidth) / 2;
    int y = screen.top + (screen.bottom - screen.top - kPromptHeight) / 2;
    SetWindowPos(HWND_TOPMOST, x, y, kPromptWidth, kPromptHeight, 0);

    m_page.CreateFromStatic(kIdcPromptPage, this);
    std::span<const unsigned char> page = FindUpdaterResource(kPromptPageResource);
    std::optional<UpdateConfig> config = ReadUpdateConfig(m_progress.Paths());
    m_page.LoadPage(std::string_view(reinterpret_cast<const char*>(page.data()), page.size()),
                    config ? config->advertAddress : std::string());

    RECT place{};
    bool visible = false;
    if (TakePlaceholder(*this, kIdcPromptPicture, &place, &visible))
        m_promptPicture.Create(kPromptBandResource, place, visible, this, kIdcPromptPicture);
    if (TakePlaceholder(*this, kIdcInstallPicture, &place, &visible))
        m_installPicture.Create(kInstallBandResource, place, visible, this, kIdcInstallPicture);
    // A picture that did not load is reported but does not stop the prompt.
    for (const ZPicture* picture : {&m_promptPicture.Picture(), &m_installPicture.Picture()})
        if (!picture->Loaded() && m_progress.Services().messageBox)
            m_progress.Services().messageBox(self, picture->FailureText(), kPictureErrorCaption, MB_OK | MB_ICONERROR);
    // The pictures were made last; the texts and buttons go back above them.
    for (size_t i = 0; i < std::size(kPromptTextIds); ++i) {
        m_texts[i].SubclassDlgItem(kPromptTextIds[i], this);
        m_texts[i].SetLook(L"新宋体", kPromptTextPixels, kPromptTextIds[i] != kIdcPromptText);
        ::SetWindowPos(m_texts[i].GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_updateNow.SubclassDlgItem(kIdcUpdateNowButton, this);
    if (!m_updateNow.SetBitmap(kUpdateButtonResource, kButtonTransparent) && m_progress.Services().messageBox)
        m_progress.Services().messageBox(self, m_updateNow.Strip().Picture().FailureText(), kPictureErrorCaption,
                                         MB_OK | MB_ICONERROR);
    m_updateLater.SubclassDlgItem(kIdcUpdateLaterButton, this);
    for (HWND button : {m_updateNow.GetSafeHwnd(), m_updateLater.GetSafeHwnd()})
        ::SetWindowPos(button, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The prompt the work's steps address from now on.
    m_port->SetWindow(self);
    m_view->SetWindow(self);
    m_progress.SetCurrentPrompt(this);
    // m_install is null until here, and messages can arrive while the window is still being built;
    // that is why WindowProc and OnCommand test it.
    m_install = m_progress.Session().BeginInstall(m_port, m_view);
    return FALSE;
}

void CAboutDlg::OnDestroy() {
    m_progress.SetCurrentPrompt(nullptr);
    Dialog::OnDestroy();
}

// TRUE marks the key as handled, so it is not dispatched to the focused button or taken as the
// dialog's default answer.
BOOL CAboutDlg::PreTranslateMessage(MSG* message) {
    // The prompt is answered with the mouse only.
    if (message->message == WM_KEYDOWN &&
        (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE || message->wParam == VK_SPACE))
        return TRUE;
    return Dialog::PreTranslateMessage(message);
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_install && m_install->OnMessage(message)) return 0;
    return Dialog::WindowProc(message, wParam, lParam);
}

BOOL CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kIdcUpdateNowButton:
        if (HIWORD(wParam) == BN_CLICKED && m_install) m_install->OnUpdateNow();
        return TRUE;
    case kIdcUpdateLaterButton:
        if (HIWORD(wParam) == BN_CLICKED && m_install) m_install->OnUpdateLater();
        return TRUE;
    case IDOK:
        // Posted rather than sent, so the handler goes on to close the prompt without waiting for
        // the progress dialog.
        m_progress.PostMessage(WM_COMMAND, IDOK);
        EndDialog(IDOK);
        return TRUE;
    default:
        return Dialog::OnCommand(wParam, lParam);
    }
}

BOOL CAboutDlg::OnEraseBkgnd(HDC dc) {
    FillWithGround(*this, dc);
    // TRUE reports the background as done, so it is not erased again.
    return TRUE;
}

void CAboutDlg::ShowInstalling() {
    m_updateNow.ShowWindow(SW_HIDE);
    m_promptPicture.ShowWindow(SW_HIDE);
    // The place is 326 - 226 = 100 high and 360 wide, the size of the band picture.
    m_installPicture.MoveWindow(kInstallPicturePlace);
    m_installPicture.ShowWindow(SW_SHOW);
    ::SetWindowPos(m_installPicture.GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Hiding a window does not disable it; this keeps the button from taking input as well.
    m_updateNow.EnableWindow(FALSE);
}

}  // namespace updater
