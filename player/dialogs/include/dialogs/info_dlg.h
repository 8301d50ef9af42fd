// The timed notice: a click-through, topmost layered window over the main dialog that
// shows a text item's content followed by a message, in the item's colour inside a
// two-pixel outline, and hides itself after its display time. The main dialog's tip and
// its two notice areas are such windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/dialog_templates.h"
#include "dialogs/named_page.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "player/neighbours/message_dialogs.h"

// The notice hides itself with this timer; the fade timer is only ever stopped.
inline constexpr UINT_PTR kNoticeHideTimer = 65552;
inline constexpr UINT_PTR kNoticeFadeTimer = 65553;

class CInfoDlg : public CNamedPage {
public:
    static constexpr UINT kTemplate = kInfoTemplate;
    CInfoDlg(int itemId, int displayMs, kvwin::Wnd* parent, const std::wstring& windowName);

    // Keeps the item and the text; with the item, the text takes its colour and size and
    // the notice is redrawn. False when the definition has no such item.
    bool SetText(int itemId, const std::wstring& text);
    void SetOutlineColour(std::uint32_t argb);
    void SetDisplayTime(int ms) { m_displayMs = ms; }
    int DisplayTime() const { return m_displayMs; }
    void SetOpacity(int alpha);
    // Both timers stopped; the hide timer started with the display time unless it is 0.
    void RestartHideTimer();
    const std::wstring& Text() const { return m_text; }

    int DrawBackground(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

private:
    int m_itemId;
    std::wstring m_text;
    int m_displayMs;
    kvgdi::SolidBrush m_outlineBrush{kvgdi::Color(0xFE1C6AAD)};
    kvgdi::SolidBrush m_textBrush{kvgdi::Color(0xFFFF0000)};
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::StringFormat m_format;
};

// The notice as the main dialog drives it.
std::unique_ptr<player::NoticeWindow> NewInfoNotice(kvwin::Wnd* parent, const std::wstring& windowName, int itemId);

// The main dialog's one tip (its window name "CInfoDlg"): the item's content and the text,
// outlined in the colour, for the display time (0: until the next tip), half-way across
// the main dialog's client area less 250 pixels and 400 pixels down.
void ShowTipText(int itemId, int displayMs, const std::wstring& text, std::uint32_t argb);
