// The base of the singer list and the queue list: twelve items in a grid of six rows and
// two columns inside the definition's "RectList", a row of page buttons (301 next, 302
// previous) and a row of bottom buttons (303 back, 304 main menu, 305 close), the arrow
// keys and the pointer moving one focus over both, and a page change sliding the old page
// out and the new one in from an image drawn once.
#pragma once

#include <memory>
#include <string>

#include "dialogs/named_page.h"
#include "kvgdi/font.h"
#include "kvgdi/image.h"
#include "kvgdi/string_format.h"
#include "kvwin/tooltip.h"
#include "selection/list_focus.h"
#include "selection/selection_common.h"

namespace selection {

inline constexpr UINT_PTR TIMER_PAGE_SLIDE = 65556;

class CGridListPage : public CNamedPage {
public:
    CGridListPage(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent);
    ~CGridListPage() override;

    // The focus: a grid cell, row 6 the page buttons, row 7 the bottom buttons. With
    // moveCursor the pointer goes to the middle of the focused cell or control.
    void SetFocusCell(int row, int column, bool moveCursor);
    void ClearFocus();
    void ActivateFocused();
    GridCell Focus() const { return m_cell; }
    bool Sliding() const { return m_sliding; }
    int SlideOffset() const { return m_slideOffset; }
    int SlideDirection() const { return m_slideDirection; }
    const RECT& ListRect() const { return m_listRect; }
    const kvgdi::Bitmap* SlideImage() const { return m_slideImage.get(); }
    // The cell's rectangle in the page (client coordinates).
    kvgdi::RectF CellRect(int index) const;
    const std::wstring& ToolTipText() const { return m_toolTipText; }

    void DrawContent(kvgdi::Graphics* graphics) override;
    void DrawStrings(kvgdi::Graphics* graphics) override { DrawStringsInClip(graphics, *this); }
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnSize(UINT type, int width, int height) override;
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;

    // What the two pages fill in.
    virtual int FilledCount() const = 0;
    virtual void ActivateItem(int index) = 0;
    virtual void NextPage() = 0;
    virtual void PrevPage() = 0;
    // The items of the page (the derived page's numbering) into the graphics at the list's
    // place; focused: the item with the focus, or -1.
    virtual void DrawPage(kvgdi::Graphics* graphics, int page, int focused) = 0;
    virtual int PageCountShown() const = 0;
    virtual int CurrentPageNumber() const = 0;
    virtual std::wstring PageNumberText() const = 0;
    // One slide tick: the new offset from the old; true when the slide is over.
    virtual bool SlideStep(int& offset, int height, int direction) = 0;
    // The tool tip of an item, when its texts were cut.
    virtual std::wstring ItemToolTip(int /*index*/) const { return {}; }

    void ShowPageButtons();
    // Draws the pages into the slide image: the earlier page above the later one (38: the
    // new page above, 40: the old above) and starts the timer.
    void StartSlide(int oldPage, int newPage, int direction);
    void EndSlide();
    void ResetSlide();
    void UpdateToolTip(const std::wstring& text);
    void RedrawPageNumber();

    RECT m_listRect{};
    GridCell m_cell{0, 0};
    int m_pageRowFirstButton = kPrevButton;   // the page-button row's column 0
    bool m_escapeCloses = false;
    bool m_itemFocused = false;               // an item shows the focus
    kvgdi::Font m_font;
    kvgdi::StringFormat m_leftFormat;
    kvgdi::StringFormat m_centredFormat;
    unsigned m_textColour = 0xFFFFFFFF;
    unsigned m_focusedColour = 0xFFB3FFFF;
    kvwin::ToolTip m_toolTip;
    std::wstring m_toolTipText;

private:
    void TakeButtonRects();
    void HoverButtons(POINT screen);
    int ControlOf(GridCell cell) const;

    RECT m_buttonRects[5]{};
    int m_slideDirection = 40;
    int m_slideOffset = 0;
    bool m_sliding = false;
    std::unique_ptr<kvgdi::Bitmap> m_slideImage;
};

}  // namespace selection
