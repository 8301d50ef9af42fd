/*
 * Asks for an album's name in a modal dialog and hands back the accepted text. AskAlbumName runs
 * the dialog and reads the name from it after an IDOK result. Clicks and the Enter key meet in
 * OnButtonClick, which trims and checks the text and stores it before ending the dialog; a refused
 * name shows a tip and leaves the dialog open. The keys are sorted in PreTranslateMessage, where
 * most of the choices depend on whether the edit has the keyboard focus.
 */
#include "save_name_dlg.h"

#include <cwctype>
#include <mutex>

#include "kvgdi/gdi.h"
#include "kvwin/dialog.h"
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "recording/photo_album.h"
#include "recording/picture_record_dialog.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_utilities.h"

namespace {

constexpr int kNameOkButton = 110;
constexpr int kNameCancelButton = 111;
constexpr float kNameFontPixels = 17.0f;

// Registers the template once per process, however many dialogs are built. The edit's size of 10
// by 10 is provisional: OnInitDialog moves it to the RectEdit rectangle when the definition has
// one.
void RegisterSaveNameTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        dialog.width = 400;
        dialog.height = 200;
        dialog.controls = {{L"Edit", CSaveNameDlg::kEditId, L"", WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10}};
        kvwin::RegisterDialogTemplate(CSaveNameDlg::IDD, std::move(dialog));
    });
}

// Narrows the half-open range from first to last at both ends, so two spaces, "pets" and one space
// leave 2 to 6. Text made up of white space ends with first equal to last and gives an empty
// string.
std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first]))) ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

}  // namespace

// The maker is kept by reference and must outlive the dialog. The template is registered here so
// that it exists before the window is created.
CSaveNameDlg::CSaveNameDlg(kvwin::Wnd* parent, CPictureRecordDlg& maker)
    : CListBase(IDD, L"CSaveNameDlg", parent), m_maker(maker) {
    RegisterSaveNameTemplate();
    m_layered = 1;
    m_tip = [](const std::wstring& text) { player::TheMessageDialogs().ShowTipText(1024, 3000, text, 0xFEFF0000); };
}

std::optional<std::wstring> CSaveNameDlg::AskAlbumName(CPictureRecordDlg& maker) {
    CSaveNameDlg dialog(uikit::GetKitHost().mainDialog, maker);
    // Any result other than IDOK counts as giving up, whatever ended the dialog.
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.Name();
}

void CSaveNameDlg::DoDataExchange(kvwin::DataExchange* exchange) {
    CListBase::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, kEditId, m_edit);
}

BOOL CSaveNameDlg::OnInitDialog() {
    CListBase::OnInitDialog();
    SetAutoHide(0, m_idleTimeoutMs);
    if (UIStringDef* area = Records().FindStringByKey(L"RectEdit")) {
        area->shown = 0;
        m_edit.MoveWindow(area->rect, FALSE);
    }
    m_edit.SetBackground(CImageResManager::GetInstance()->GetImage(L"Edit\\ImageBK"));
    const kvgdi::Font font(uikit::GetApplicationFontName().c_str(), kNameFontPixels, kvgdi::FontStyleRegular,
                           kvgdi::UnitPixel);
    LOGFONTW description{};
    // The edit needs a GDI font, so the GDI+ font is described as a LOGFONTW first. If that fails
    // the edit keeps the font it has.
    if (font.GetLogFontW(nullptr, &description) == kvgdi::Ok) m_edit.SetFont(::CreateFontIndirect(&description));
    m_edit.SetLimitText(static_cast<UINT>(recording::kAlbumNameLimit));
    m_edit.SetFocus();
    // FALSE tells the dialog manager that the focus has already been set; TRUE would let it choose
    // a control itself.
    return FALSE;
}

void CSaveNameDlg::OnButtonClick(int id) {
    if (id == kNameCancelButton) {
        Cancel();
        return;
    }
    // The edit's own id is let through because Enter passes the id of the focused control, so
    // Enter while typing confirms the name.
    if (id != kNameOkButton && id != kEditId) return;
    // Trimmed before the check, so the text that is checked is exactly the text that is kept.
    const std::wstring name = Trimmed(m_edit.GetWindowText());
    switch (recording::CheckAlbumName(name, GetExeFolder(), m_maker.KnownAlbumNames())) {
        case recording::AlbumNameCheck::Empty: m_tip(L"相册名不能为空!"); return;
        case recording::AlbumNameCheck::Taken: m_tip(L"该相册已经存在!"); return;
        case recording::AlbumNameCheck::NotAFileName: m_tip(L"相册名不能含有 / 或 \\ 等字符!"); return;
        case recording::AlbumNameCheck::Ok: break;
    }
    m_name = name;
    EndDialog(IDOK);
}

// Escape and Backspace outside the edit give the name up, as button 111 does, rather
// than leave the member in a dialog nothing else ends.
void CSaveNameDlg::Cancel() {
    m_name.clear();
    EndDialog(IDCANCEL);
}

BOOL CSaveNameDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_COMMAND && LOWORD(message->wParam) == kCmdBackspace) {
        Cancel();
        return TRUE;
    }
    if (message->message != WM_KEYDOWN) return CListBase::PreTranslateMessage(message);
    const HWND focus = ::GetFocus();
    const bool inEdit = focus == m_edit.GetSafeHwnd();
    switch (message->wParam) {
        case VK_RETURN:
            // Enter presses whichever enabled child has the focus, so on the cancel button it
            // cancels. The key is used up even when there is no such child.
            if (focus != nullptr && ::IsChild(GetSafeHwnd(), focus) && ::IsWindowEnabled(focus)) OnButtonClick(::GetDlgCtrlID(focus));
            return TRUE;
        case VK_UP:
        case VK_DOWN:
            if (!inEdit) break;
            if (kvwin::Wnd* ok = GetDlgItem(kNameOkButton)) ok->SetFocus();
            return TRUE;
        case VK_ESCAPE:
            Cancel();
            return TRUE;
        case VK_BACK:
            // FALSE without asking the base class lets the key go on to the edit, where it deletes
            // a character.
            if (inEdit) return FALSE;
            Cancel();
            return TRUE;
        default:
            // Typing goes to the edit; the page's own keys would swallow it.
            if (inEdit) return FALSE;
            break;
    }
    return CListBase::PreTranslateMessage(message);
}
