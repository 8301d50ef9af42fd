// The player's questions: the yes/no question, the choice of what to do with a song, and
// the notice with OK and Cancel. Each is a skinned page whose window name selects its
// texts, buttons and pictures, run modally by its caller.
#pragma once

#include <memory>
#include <string>

#include "dialogs/dialog_templates.h"
#include "dialogs/named_page.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"

// A yes/no question over everything: 104 or any key answers IDOK, 105 IDCANCEL. Under
// the window name "CDlgOkCancel" it draws the picture "DlgNet\ImageTip" in the picture
// item of that name; always its text item 5024 in white.
class CDlgOkCancel : public CNamedPage {
public:
    static constexpr UINT kTemplate = kOkCancelTemplate;
    CDlgOkCancel(kvwin::Wnd* parent, const std::wstring& windowName);
    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;

private:
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::SolidBrush m_brush{kvgdi::Color(0xFFFFFFFF)};
    kvgdi::StringFormat m_format;
};

// The choice of what to do with a song ("CListRSSelectDlg", "CListRSSelectDlgFavor",
// "CMOrderedSelectDlg"): its buttons end it with IDOK and a choice; Esc and Backspace
// end it with IDCANCEL and the choice 8 (none).
class CDlgRSSel : public CNamedPage {
public:
    static constexpr UINT kTemplate = kSongChoiceTemplate;
    static constexpr int kNoChoice = 8;
    CDlgRSSel(const std::wstring& windowName, kvwin::Wnd* parent);

    // The title text item "TitleTxt" reads "歌曲：" and the name.
    void SetSongName(const std::wstring& name);
    int Choice() const { return m_choice; }
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Cancel();

    std::wstring m_songName;
    int m_choice = kNoChoice;
    bool m_published = false;   // its window is the main dialog's open choice
};

// A notice with OK (104) and Cancel (105) whose texts and pictures are its definition's
// ("CDlgWav2Mp3Over_RING", "CMessageHelpDlg1", "CMessageHelpDlg2"); a key presses the
// focused button.
class CDlgWav2mp3Over : public CNamedPage {
public:
    static constexpr UINT kTemplate = kNoticeOkCancelTemplate;
    CDlgWav2mp3Over(kvwin::Wnd* parent, const std::wstring& windowName);
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
};
