// The text field of skinned pages: a single-line edit whose text, selection and caret are
// drawn over a nine-part background picture into the page's memory image. CNumMapEdit adds
// multi-tap entry from digit keys, to type letters on a remote control's number pad.
#pragma once

#include <memory>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/image.h"
#include "kvgdi/string_format.h"
#include "kvwin/edit.h"
#include "kvwin/message_map.h"
#include "uikit/layered_child.h"
#include "uikit/multi_tap.h"

inline constexpr UINT_PTR TIMER_CARET_BLINK = 1000;
inline constexpr UINT kCaretBlinkMs = 350;

class CAlphaEdit : public kvwin::Edit {
public:
    CAlphaEdit();
    ~CAlphaEdit() override;

    // The nine-part background (borrowed from the picture store); null: none.
    void SetBackground(kvgdi::Bitmap* picture) { m_background = picture; }
    // Background, text, and the caret while focused.
    virtual void DrawSkin(kvgdi::Graphics& graphics);
    // The (masked) text with its selection filled.
    virtual void DrawText(kvgdi::Graphics& graphics);
    // In the blink's shown phase: a 2-pixel line after the text before the caret.
    virtual void DrawCaret(kvgdi::Graphics& graphics);

    bool CaretShown() const { return m_caretShown; }
    const kvgdi::Font& GetDrawingFont() const { return *m_font; }
    // The window text as drawn: each character masked for a password edit.
    std::wstring DrawnText() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    LRESULT OnSetFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimerMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFontMessage(WPARAM wParam, LPARAM lParam);
    void RedrawIntoPage();
    // The caret's character index in the whole text.
    int CaretIndex() const;
    // Draws text that starts at the offset of the whole, with the part of the selection it
    // holds filled.
    void DrawTextFrom(kvgdi::Graphics& graphics, const std::wstring& text, int offset);
    // The caret where the text before it ends, as the edit's font lays that text out.
    void DrawCaretAfter(kvgdi::Graphics& graphics, const std::wstring& before);

    kvgdi::Bitmap* m_background = nullptr;
    int m_marginX = 5;
    int m_marginY = 5;
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::StringFormat m_format;
    kvgdi::SolidBrush m_textBrush{kvgdi::Color(0xFFFFFFFF)};
    kvgdi::SolidBrush m_selectionBrush{kvgdi::Color(0xFE0000FF)};
    kvgdi::SolidBrush m_caretBrush{kvgdi::Color(0xFF95FFFF)};
    bool m_caretShown = false;

private:
    // What the edit draws, to tell a paint that changes nothing.
    struct Look {
        const kvgdi::Bitmap* background;
        std::wstring text;
        int selectionStart;
        int selectionEnd;
        bool caretShown;
        bool focused;
        bool visible;
        LONG width;
        LONG height;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    static const kvwin::MessageEntry<CAlphaEdit> kMessages[];
    uikit::LayeredPaintGate<Look> m_paintGate;
};

class CNumMapEdit : public CAlphaEdit {
public:
    // Replaces the digit map (digit to its text: the digit, then its letters).
    void SetKeyMap(const std::array<std::wstring, 10>& map) { m_tap.SetKeyMap(map); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    MultiTap m_tap;
};
