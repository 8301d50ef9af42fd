/*
 * Implements three dialogs that report their answer through EndDialog. The first draws its own
 * question and takes IDOK or IDCANCEL from two buttons, the second keeps a numeric choice beside
 * that code, and the third confirms through whichever button has the focus. They differ most in
 * their keys, which PreTranslateMessage catches before normal handling: any key accepts in the
 * first, Esc and Backspace cancel the second, and a key presses the focused button in the third.
 */
#include "dialogs/message_dialogs.h"

#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player_links.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/skin_names.h"

namespace {

constexpr int kQuestionText = 5024;
constexpr int kYes = 104;
constexpr int kNo = 105;

// Falls back to the kit's font name when there is no application object to ask.
std::wstring FontFamily() {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    return app != nullptr ? app->GetFontName() : uikit::GetApplicationFontName();
}

// The song choice's buttons and what each chooses.
struct ChoiceButton {
    int id;
    int choice;
};
// The choices do not follow the ids: 801 gives 1, 802 gives 0 and 806 gives 3, while 807 has no
// entry. A new button therefore needs its own row.
constexpr ChoiceButton kChoiceButtons[] = {
    {801, 1}, {802, 0}, {803, 2}, {804, 4}, {805, 5}, {806, 3}, {808, 7}, {809, 6}, {810, 9},
};

}  // namespace

CDlgOkCancel::CDlgOkCancel(kvwin::Wnd* parent, const std::wstring& windowName)
    : CNamedPage(kTemplate, windowName, parent) {
    const UIStringDef* text = FindString(kQuestionText);
    // Without a text record the size falls back to 13 pixels. The font is made once here and
    // reused by each paint.
    m_font = std::make_unique<kvgdi::Font>(FontFamily().c_str(), static_cast<float>(text ? text->fontSize : 13),
                                           kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
}

BOOL CDlgOkCancel::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    // The flags cancel the zero position and size, so only the topmost order changes.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return result;
}

void CDlgOkCancel::DrawContent(kvgdi::Graphics* graphics) {
    // The picture is tied to this one window name; under another name the dialog draws just the
    // question. It is also left out if its record or image is missing.
    if (m_windowName == L"CDlgOkCancel") {
        const UIImageDef* place = FindImage(uikit::kPictureNetTip);
        kvgdi::Bitmap* picture = CImageResManager::GetInstance()->GetImage(uikit::kPictureNetTip);
        if (place != nullptr && picture != nullptr)
            graphics->DrawImage(picture, kvgdi::Rect(place->left, place->top, place->width, place->height));
    }
    if (const UIStringDef* text = FindString(kQuestionText)) {
        const RECT& r = text->rect;
        // RECT holds edges but RectF takes a size: left 20 and right 220 give a width of 200.
        const kvgdi::RectF area(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                                static_cast<float>(r.bottom - r.top));
        graphics->DrawString(text->text.c_str(), static_cast<int>(text->text.size()), m_font.get(), area, &m_format,
                             &m_brush);
    }
}

// Buttons other than these two leave the dialog open.
void CDlgOkCancel::OnButtonClick(int id) {
    if (id == kYes) EndDialog(IDOK);
    else if (id == kNo) EndDialog(IDCANCEL);
}

BOOL CDlgOkCancel::PreTranslateMessage(MSG* message) {
    // Any key answers yes, Esc included.
    if (message->message == WM_KEYDOWN) {
        EndDialog(IDOK);
        return TRUE;
    }
    return CNamedPage::PreTranslateMessage(message);
}

CDlgRSSel::CDlgRSSel(const std::wstring& windowName, kvwin::Wnd* parent) : CNamedPage(kTemplate, windowName, parent) {}

// Works before the window exists: the name and title record are stored, and only the redraw waits
// for a window. Without a title record the name is still kept.
void CDlgRSSel::SetSongName(const std::wstring& name) {
    m_songName = name;
    UIStringDef* title = m_records.FindStringByKey(L"TitleTxt");
    if (title == nullptr) return;
    title->text = L"歌曲：" + name;
    if (GetSafeHwnd() != nullptr) RedrawRect(&title->rect);
}

BOOL CDlgRSSel::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    SetAutoHide(0, m_idleTimeoutMs);
    // Publishes the window handle in the main dialog while this dialog lives, and m_published
    // remembers that OnDestroy has to withdraw it.
    if (CKarvonaPlayerDlg* main = player::dialogs::MainDialog()) {
        main->m_pRSSelDlg = GetSafeHwnd();
        m_published = true;
    }
    // Applies the name given before the window existed. The argument is the member itself, which
    // works because assigning a string to itself leaves it unchanged.
    SetSongName(m_songName);
    player::dialogs::PlaceOverMainDialog(*this);
    return result;
}

void CDlgRSSel::OnDestroy() {
    CKarvonaPlayerDlg* main = player::dialogs::MainDialog();
    // Withdraws the handle only if it is still this window's, so one published since by another
    // dialog stays in place.
    if (m_published && main != nullptr && main->m_pRSSelDlg == GetSafeHwnd()) main->m_pRSSelDlg = nullptr;
    m_published = false;
    CNamedPage::OnDestroy();
}

void CDlgRSSel::OnButtonClick(int id) {
    // Reset first, so a button missing from the table closes with IDOK and kNoChoice. Callers need
    // to look at the choice as well as the result code.
    m_choice = kNoChoice;
    for (const ChoiceButton& button : kChoiceButtons) {
        if (button.id == id) m_choice = button.choice;
    }
    EndDialog(IDOK);
}

// Leaves the same kNoChoice as an unlisted button, but with IDCANCEL.
void CDlgRSSel::Cancel() {
    m_choice = kNoChoice;
    EndDialog(IDCANCEL);
}

BOOL CDlgRSSel::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if (command == kCommandBack || command == kCommandEscape) {
        Cancel();
        return TRUE;
    }
    return CNamedPage::OnCommand(wParam, lParam);
}

BOOL CDlgRSSel::PreTranslateMessage(MSG* message) {
    // The accelerators are off while it runs: its own keys give their commands.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_ESCAPE || message->wParam == VK_BACK)) {
        Cancel();
        return TRUE;
    }
    return CNamedPage::PreTranslateMessage(message);
}

CDlgWav2mp3Over::CDlgWav2mp3Over(kvwin::Wnd* parent, const std::wstring& windowName)
    : CNamedPage(kTemplate, windowName, parent) {}

BOOL CDlgWav2mp3Over::OnInitDialog() {
    const BOOL result = CNamedPage::OnInitDialog();
    player::dialogs::PlaceOverMainDialog(*this);
    return result;
}

void CDlgWav2mp3Over::OnButtonClick(int id) {
    if (id == kYes || id == IDOK) EndDialog(IDOK);
    else if (id == kNo) EndDialog(IDCANCEL);
}

// With the focus on button 105, even Enter answers no. Each key press is swallowed, so Tab does
// not move the focus, and nothing else happens when the focus is outside this dialog's children.
BOOL CDlgWav2mp3Over::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(GetSafeHwnd(), focus)) OnButtonClick(::GetDlgCtrlID(focus));
        return TRUE;
    }
    return CNamedPage::PreTranslateMessage(message);
}
