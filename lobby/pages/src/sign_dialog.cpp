// The signature window and the main window's calls on it.
#include "lobby/sign_dialog.h"

#include "karvo/text_codec.h"
#include "karvonet/main_interface.h"
#include "karvonet/parse_packet.h"
#include "kvgdi/gdi.h"
#include "kvwin/keys.h"
#include "kvwin/paint.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/pages.h"
#include "lobby/window_helpers.h"

namespace lobby {

CSignDialog::CSignDialog(CKarvoMobileDlg& main) : kvwin::Dialog(IDD_SIGN_DIALOG, &main), m_main(main) {
    RegisterPageResources();
}

CSignDialog::~CSignDialog() {
    DestroyWindow();
    if (m_font != nullptr) ::DeleteObject(m_font);
}

void CSignDialog::DoDataExchange(kvwin::DataExchange* exchange) {
    kvwin::Dialog::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kEditId, m_edit);
}

BOOL CSignDialog::OnInitDialog() {
    kvwin::Dialog::OnInitDialog();
    LOGFONTW description{};
    description.lfHeight = -12;
    const std::wstring family = detail::ApplicationFamily();
    family.copy(description.lfFaceName, std::size(description.lfFaceName) - 1);
    m_font = ::CreateFontIndirect(&description);
    m_edit.SetFont(m_font);
    m_edit.MoveWindow(140, 90, 130, 18);
    m_edit.ShowWindow(SW_HIDE);
    m_edit.SetLimitText(kSignatureCharacters);
    m_edit.SetWindowText(kNoSignature);
    return FALSE;
}

LRESULT CSignDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the edit shows: the rest of the window lets the pointer through to the panel.
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return kvwin::Dialog::WindowProc(message, wParam, lParam);
}

BOOL CSignDialog::OnEraseBkgnd(HDC) { return TRUE; }

void CSignDialog::OnPaint() {
    PAINTSTRUCT paint;
    ::BeginPaint(GetSafeHwnd(), &paint);
    ::EndPaint(GetSafeHwnd(), &paint);
}

void CSignDialog::SetText(const std::wstring& text) { m_edit.SetWindowText(text.c_str()); }

void CSignDialog::ShowEdit() {
    m_edit.ShowWindow(SW_SHOW);
    m_edit.SetFocus();
}

void CSignDialog::HideEdit() {
    // Leaving the edit is what saves: the focus goes before the edit does.
    if (::GetFocus() == m_edit.GetSafeHwnd()) ::SetFocus(m_main.GetSafeHwnd());
    m_edit.ShowWindow(SW_HIDE);
}

BOOL CSignDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kEditId) {
        if (HIWORD(wParam) == EN_SETFOCUS) {
            OnSignSetFocus();
            return TRUE;
        }
        if (HIWORD(wParam) == EN_KILLFOCUS) {
            SaveSignature();
            return TRUE;
        }
    }
    return kvwin::Dialog::OnCommand(wParam, lParam);
}

void CSignDialog::OnSignSetFocus() {
    m_edit.SetSel(0, -1);
    if (m_edit.GetWindowText() == kNoSignature) m_edit.SetWindowText(L"");
}

void CSignDialog::SaveSignature() {
    const std::wstring text = m_edit.GetWindowText();
    if (text.empty()) {
        m_edit.SetWindowText(kNoSignature);
        return;
    }
    std::wstring account;
    {
        LockedLobby lobby = LockLobby();
        if (text == lobby->account.signature) return;
        lobby->account.signature = text;
        account = lobby->session.signedInAccount;
    }
    CKarvoMobileApp* app = CKarvoMobileApp::Get();
    CMainInterface* main = app != nullptr ? app->Services().main : nullptr;
    if (main != nullptr) {
        std::string userId;
        main->GetUserIDAnsi(userId);
        if (ICParsePacket* records = ICParsePacket::CreateInstance(false)) {
            records->SetNodeName("ROOT", "ITEM");
            records->SetValue("EMAIL", karvo::WideToAnsi(account).c_str());
            records->SetValue("USERID", userId.c_str());
            records->SetValue("HEART", karvo::WideToAnsi(text).c_str());
            records->AddRow();
            records->SetCmd(6315);
            main->KpsPublicFun(records);
            ICParsePacket::ReleaseInstance(records);
        }
    }
    m_main.SetSignatureText(text);
}

BOOL CSignDialog::PreTranslateMessage(MSG* message) {
    // Enter and Esc neither close the window nor save: leaving the edit saves.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) return TRUE;
    return kvwin::Dialog::PreTranslateMessage(message);
}

std::unique_ptr<kvwin::Dialog> MakeSignDialog(CKarvoMobileDlg& main) {
    auto sign = std::make_unique<CSignDialog>(main);
    if (!sign->Create(IDD_SIGN_DIALOG, &main)) return nullptr;
    sign->ShowWindow(SW_SHOW);
    return sign;
}

void SetSignDialogText(kvwin::Dialog& sign, const std::wstring& text) {
    if (auto* dialog = dynamic_cast<CSignDialog*>(&sign)) dialog->SetText(text);
}

void ShowSignDialogEdit(kvwin::Dialog& sign) {
    if (auto* dialog = dynamic_cast<CSignDialog*>(&sign)) dialog->ShowEdit();
}

void HideSignDialogEdit(kvwin::Dialog& sign) {
    if (auto* dialog = dynamic_cast<CSignDialog*>(&sign)) dialog->HideEdit();
}

}  // namespace lobby
