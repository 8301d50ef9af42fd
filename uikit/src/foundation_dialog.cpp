/*
 * Builds a skinned dialog from the definition stored under its window name. The constructor only
 * loads the records; pictures, buttons and control positions wait for OnInitDialog, when a window
 * exists. Background, title and strings are all painted while erasing, so any change to them needs
 * an erasing repaint. Two kit messages reload the background or the whole definition while the
 * dialog is open.
 */
#include "uikit/foundation_dialog.h"

#include "kvgdi/graphics.h"
#include "kvwin/accel.h"
#include "kvwin/paint.h"
#include "kvwin/window_api.h"
#include "uikit/background_stretch.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"
#include "uikit/message_box.h"
#include "uikit/skin_button.h"

CKarvoFoundationDlg::CKarvoFoundationDlg(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent)
    : kvwin::Dialog(templateId, parent), m_windowName(windowName) {
    m_records.background.dialogTemplateId = int(templateId);
    // A failed load is reported, but the object is still constructed.
    if (LoadUIDefinition() == 0) ReportMissingDefinition();
}

CKarvoFoundationDlg::~CKarvoFoundationDlg() {
    // Other dialogs read the main dialog's background record through this pointer, so it must not
    // outlive the object. It is cleared only when it points here.
    if (uikit::GetKitHost().mainDialog == this) uikit::GetKitHost().mainDialog = nullptr;
    m_records.buttons.clear();   // their windows go before the dialog's
    DestroyWindow();
}

void CKarvoFoundationDlg::ReportMissingDefinition() const {
    uikit::KitMessageBox(L"初始化窗口" + m_windowName + L"的UI失败!");
}

int CKarvoFoundationDlg::LoadUIDefinition() {
    const UIDefinitionTable* table = uikit::GetUIDefinitionTable();
    const UIDefinitionTable::Definition* elements = table != nullptr ? table->Find(m_windowName) : nullptr;
    const CKarvoFoundationDlg* main = uikit::GetKitHost().mainDialog;
    // Null when there is no main dialog or this is the main dialog, so a dialog is never handed
    // its own record as the main one.
    const UIBackgroundDef* mainRecord = main != nullptr && main != this ? &main->BackgroundRecord() : nullptr;
    return m_records.Load(elements, uikit::GetKitProfile().designScale, mainRecord);
}

// Fills the background picture and returns 1 on success, 0 on failure. A picture in the image
// manager under the record's name wins over the file, and stretch then decides whether the file is
// used as it is or fitted to the record's size.
int CKarvoFoundationDlg::LoadBackground(int stretch) {
    UIBackgroundDef& record = m_records.background;
    if (kvgdi::Bitmap* stored = CImageResManager::GetInstance()->GetImage(record.imageName)) {
        // The manager keeps ownership of this picture, so the dialog's own copy is freed and only
        // a pointer is kept.
        record.ownedPicture.reset();
        record.picture = stored;
        return 1;
    }
    const std::wstring relative = uikit::GetSkinPictureFolder() + record.fileName;
    // Folder and file name are checked together, so a ".." step in either one refuses the load.
    if (!StaysUnderProgramFolder(relative)) return 0;
    const std::wstring path = ProgramPath(relative);
    if (stretch == 0) {
        record.picture = nullptr;
        // LoadImageFile refuses a slot that is already filled, so the old picture has to go first.
        // If the load then fails, no background remains.
        record.ownedPicture.reset();
        const int loaded = LoadImageFile(path, record.ownedPicture);
        record.picture = record.ownedPicture.get();
        return loaded;
    }
    if (record.fileName.empty()) return 0;
    // The file goes into a local, so on this path any failure leaves the old background in place.
    std::unique_ptr<kvgdi::Bitmap> file;
    if (LoadImageFile(path, file) == 0) return 0;
    std::unique_ptr<kvgdi::Bitmap> fitted =
        BuildStretchedBackground(*file, record.width, record.height, record.splitX, record.splitY);
    if (!fitted) return 0;
    record.ownedPicture = std::move(fitted);
    // The assignment above freed the old bitmap, so the drawing pointer must be set again.
    record.picture = record.ownedPicture.get();
    return 1;
}

void CKarvoFoundationDlg::CreateControls() {
    bool anyButton = false;
    // Starts at the largest value so that the first button replaces it; the button with the lowest
    // id gets the focus and becomes the default.
    unsigned smallest = 0xFFFFFFFFu;
    for (const std::unique_ptr<UIButtonDef>& record : m_records.buttons) {
        anyButton = true;
        smallest = std::min(smallest, unsigned(record->resId));
        UIButtonDef::Create(*record, *this);
        if (record->button) record->button->ShowWindow(SW_SHOW);
    }
    if (anyButton) {
        m_focus.SetDefaultId(int(smallest));
        if (kvwin::Wnd* first = GetDlgItem(int(smallest))) first->SetFocus();
    }
    for (const UIControlDef& control : m_records.controls) {
        kvwin::Wnd* window = GetDlgItem(control.resId);
        // A defined control that has no window in the dialog is skipped.
        if (window == nullptr) continue;
        window->MoveWindow(control.rect, TRUE);
        window->SetWindowText(control.text.c_str());
    }
}

int CKarvoFoundationDlg::PaintBackground(HDC dc) {
    kvgdi::Graphics graphics(dc);
    RECT client{};
    GetClientRect(&client);
    if (m_records.background.picture != nullptr) {
        graphics.DrawImage(m_records.background.picture, kvgdi::Rect(0, 0, client.right, client.bottom));
    }
    UIStringDef title;
    title.text = m_records.background.title;
    title.rect = RECT{0, 0, 500, 100};
    title.red = title.green = title.blue = 255;
    title.fontSize = 33;
    // Title and strings follow the background, which would otherwise cover them.
    title.Draw(&graphics);
    DrawStrings(&graphics);
    return 1;
}

void CKarvoFoundationDlg::DrawStrings(kvgdi::Graphics* graphics) {
    for (const auto& [key, string] : m_records.strings) string->Draw(graphics);
}

void CKarvoFoundationDlg::ShowString(int resId, int shown) {
    UIStringDef* string = FindString(resId);
    if (string == nullptr) return;
    string->shown = shown;
    RepaintArea(string->rect);
}

// TRUE asks for an erase, and the erase is what repaints the strings.
void CKarvoFoundationDlg::RepaintArea(const RECT& rect) { InvalidateRect(&rect, TRUE); }

BOOL CKarvoFoundationDlg::OnInitDialog() {
    kvwin::Dialog::OnInitDialog();
    uikit::AddOpenSkinnedWindow(GetSafeHwnd());
    LoadBackground(m_records.background.stretch);
    // The buttons come from the records, and their windows need this dialog as parent, so they
    // cannot be made in the constructor.
    CreateControls();
    const UIBackgroundDef& record = m_records.background;
    SetWindowPos(nullptr, record.left, record.top, record.width, record.height, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CKarvoFoundationDlg::OnEraseBkgnd(HDC dc) {
    PaintBackground(dc);
    // TRUE keeps Windows from painting its own background over the picture.
    return TRUE;
}

void CKarvoFoundationDlg::OnDestroy() {
    kvwin::Dialog::OnDestroy();
    uikit::RemoveOpenSkinnedWindow(GetSafeHwnd());
}

BOOL CKarvoFoundationDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Ids in this range end at OnButtonClick; other commands go on to the base dialog.
    if (id >= kFirstButtonCommand && id <= kLastButtonCommand) {
        OnButtonClick(id);
        return TRUE;
    }
    return kvwin::Dialog::OnCommand(wParam, lParam);
}

// RDW_ERASE is needed because painting happens in the erase step, and RDW_UPDATENOW makes it
// happen before the call returns.
void CKarvoFoundationDlg::RedrawNow() { RedrawWindow(nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

LRESULT CKarvoFoundationDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const uikit::KitMessages& messages = uikit::GetKitProfile().messages;
    if (message == messages.reloadBackground) {
        LoadBackground(m_records.background.stretch);
        RedrawNow();
        return 0;
    }
    if (message == messages.rebuildUi) {
        // The definition comes first, since the background and the controls are both built from
        // its records.
        if (LoadUIDefinition() == 0) ReportMissingDefinition();
        LoadBackground(m_records.background.stretch);
        CreateControls();
        RedrawNow();
        return 0;
    }
    return kvwin::Dialog::WindowProc(message, wParam, lParam);
}

BOOL CKarvoFoundationDlg::PreTranslateMessage(MSG* message) {
    if (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) {
        const HACCEL table = uikit::GetAcceleratorTable();
        if (table != nullptr && ::TranslateAccelerator(GetSafeHwnd(), table, message) != 0) return TRUE;
        // A WM_KEYDOWN that no accelerator took stops here, so it reaches neither the dialog's
        // navigation nor the focused control. Other key messages, such as WM_KEYUP, pass on.
        if (message->message == WM_KEYDOWN) return TRUE;
    }
    return kvwin::Dialog::PreTranslateMessage(message);
}
