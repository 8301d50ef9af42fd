// The button of skinned pages: an owner-drawn button that paints a picture per state and a
// centred caption into its page's memory image. It follows the mouse (over and focused on
// hover), knows check-box and radio behaviour, and relays mouse clicks to a tool tip.
#pragma once

#include <map>
#include <memory>

#include "kvgdi/font.h"
#include "kvgdi/image.h"
#include "kvgdi/string_format.h"
#include "kvwin/button.h"
#include "kvwin/message_map.h"
#include "kvwin/tooltip.h"
#include "uikit/layered_child.h"

namespace kvgdi {
class Graphics;
}

// Posted by a radio button that became checked to the other buttons of its group.
inline constexpr UINT UM_SKINBUTTON_UNCHECK = 1280;
// Posts UM_SKINBUTTON_UNCHECK to the other buttons of the radio button's dialog group.
void UncheckRadioGroup(HWND radio);

class CxSkinButton;
// What the definition's buttons are made as: a program whose buttons behave its own way
// sets its kind once at start (null: the kit's CxSkinButton).
using SkinButtonFactory = std::unique_ptr<CxSkinButton> (*)();
void SetSkinButtonFactory(SkinButtonFactory factory);

class CxSkinButton : public kvwin::Button {
public:
    enum State { kNormal = 1, kOver = 2, kDown = 3, kDisabled = 4, kSpare = 5 };
    enum CheckStyle { kPlain = 0, kCheckBox = 2, kRadio = 4 };

    CxSkinButton();
    ~CxSkinButton() override;

    // Stores the state's picture (borrowed); 1 when it is valid. A state outside 1 to 5
    // stores nothing; a null picture is stored and gives 0. A valid picture of the current
    // state repaints the button.
    virtual int SetImage(kvgdi::Bitmap* picture, int state);
    // The current state's picture stretched over the client rectangle, then the caption.
    virtual void DrawSkin(kvgdi::Graphics& graphics);
    void DrawCaption(kvgdi::Graphics& graphics);
    // Passes a mouse message to the tool tip when it has a window.
    void RelayToolTip(POINT point, UINT button, UINT message, UINT flags);

    void SetFonts(kvgdi::Font* caption, kvgdi::Font* second) {
        m_captionFont = caption;
        m_secondFont = second;
    }
    // Where the caption stands across the button (centred unless set); always centred
    // from top to bottom.
    void SetCaptionAlignment(kvgdi::StringAlignment alignment) { m_format.SetAlignment(alignment); }
    void SetCaptionColors(kvgdi::ARGB normal, kvgdi::ARGB hot, kvgdi::ARGB disabled) {
        m_normalColor = normal;
        m_hotColor = hot;
        m_disabledColor = disabled;
    }

    int GetSkinState() const { return m_state; }
    int GetPreviousSkinState() const { return m_previousState; }
    int GetCheckStyle() const { return m_checkStyle; }
    kvwin::ToolTip& GetToolTip() { return m_toolTip; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    // Takes the state and repaints when it changed.
    void SetSkinState(int state);
    void Relay(UINT message, WPARAM wParam, LPARAM lParam);
    // Relays the press to the tool tip, ends leave tracking and presses the button.
    LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);

    bool m_tracking = false;   // leave tracking is on

private:
    LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeaveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnEnableMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnUncheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBackground(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowWindowMessage(WPARAM wParam, LPARAM lParam);

    // What the button draws, to tell a paint that changes nothing.
    struct Look {
        int state;
        std::wstring caption;
        bool visible;
        LONG width;
        LONG height;
        const kvgdi::Bitmap* picture;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    void PaintIfChanged();

    void ToggleCheck();
    void RedrawIntoPage();

    static const kvwin::MessageEntry<CxSkinButton> kMessages[];

    bool m_checked = false;
    int m_checkStyle = kPlain;
    kvwin::ToolTip m_toolTip;
    std::map<int, kvgdi::Bitmap*> m_images;   // by state; borrowed
    int m_state = kNormal;
    int m_previousState = kNormal;
    kvgdi::StringFormat m_format;
    kvgdi::Font* m_captionFont = nullptr;   // borrowed (the shared skin font)
    kvgdi::Font* m_secondFont = nullptr;
    kvgdi::ARGB m_normalColor = 0xFFFFFF00;
    kvgdi::ARGB m_hotColor = 0xFF95FFFF;
    kvgdi::ARGB m_disabledColor = 0xFF808080;
    uikit::LayeredPaintGate<Look> m_paintGate;
};
