// The main window's small windows: the exit choice, the gold microphone notice, the
// upgrade prompt and the balance notice. Their texts, buttons and backgrounds come from
// their definitions; each adds only what is drawn here.
#pragma once

#include <memory>
#include <string>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "lobbykit/lobby_page.h"

namespace lobby {

inline constexpr UINT IDD_EXIT_SETUP = 169;
inline constexpr UINT IDD_GOLD_MIC_NOTICE = 151;
inline constexpr UINT IDD_UPGRADE_PROMPT = 136;
inline constexpr UINT IDD_TIP_MONEY = 168;

// Asks whether closing the main window hides it to the tray (0) or quits (1), and
// whether to remember the choice. DoModal: IDOK (button 101) or IDCANCEL (100, 102).
class CExitSetupDlg : public CLobbyPage {
public:
    CExitSetupDlg(kvwin::Wnd* parent, int choice, int remember);

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    // Writes the choice into an existing settings file (it is never created).
    void SaveChoice();

    int m_choice;
    int m_remember;

    static constexpr RECT kFirstRow{100, 93, 300, 108};
    static constexpr RECT kSecondRow{100, 113, 200, 128};
    static constexpr RECT kRememberBox{5, 156, 105, 171};

protected:
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    kvgdi::Bitmap* m_dot = nullptr;     // the picture store's
    kvgdi::Bitmap* m_tick = nullptr;
};

// The notice that a gold microphone was opened: bottom right above the task bar, for ten
// seconds.
class CInforGoldMicDlg : public CLobbyPage {
public:
    explicit CInforGoldMicDlg(kvwin::Wnd* parent);
    void DrawContent(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

private:
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::SolidBrush m_brush;
    kvgdi::StringFormat m_format;
};

// The prompt over the gold microphone: to become a member (variant N), or the member's
// level, experience and what is left (variant Y), by the window name it is made with.
class CShengjiDlg : public CLobbyPage {
public:
    CShengjiDlg(const std::wstring& windowName, kvwin::Wnd* parent);
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    bool IsMemberVariant() const { return m_member; }

protected:
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    bool m_member;
    kvgdi::Bitmap* m_progressIn = nullptr;   // the picture store's
    kvgdi::Bitmap* m_progressOut = nullptr;
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::SolidBrush m_brush;
    kvgdi::StringFormat m_format;
};

// The balance notice, kept hidden beside the main window; it draws only its definition.
class CTipMoney : public CLobbyPage {
public:
    CTipMoney(const std::wstring& windowName, kvwin::Wnd* parent);

protected:
    BOOL OnInitDialog() override;

private:
    bool m_member;
};

// The pixels of the upgrade prompt's bar the member's percent fills (of 61).
int UpgradeBarFill(int percent);

}  // namespace lobby
