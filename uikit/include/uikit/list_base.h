// The base of every page and popup: off-screen painting into a memory image shown as a
// per-pixel-alpha window, the painting protocol with its skinned controls, one repaint call
// for everything, an idle timer that hides the page while a song plays, the page stack it
// was opened on, proportional re-layout of its buttons, placement in the main dialog's
// content band, and the kit's tool tip style.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvgdi/graphics.h"
#include "kvgdi/layered_frame.h"
#include "kvwin/tooltip.h"
#include "uikit/foundation_dialog.h"
#include "uikit/kit_context.h"
#include "uikit/win_bitmap_dc.h"

inline constexpr UINT_PTR TIMER_IDLE_HIDE = 65539;

// A resize anchor: the share (percent) of a size change a control's edges follow.
struct tagCONTROL {
    HWND control = nullptr;   // a handle: a control destroyed meanwhile is passed over
    RECT rect{};        // in the page's client coordinates when anchored
    int moveX = 0;
    int moveY = 0;
    int growX = 0;
    int growY = 0;
};

class CListBase : public CKarvoFoundationDlg {
public:
    // Pages are this wide in the main dialog's content band, centred in its client area.
    static constexpr int kContentBandWidth = 800;

    CListBase(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent);
    ~CListBase() override;

    virtual void ResetIdleTimer();
    // True while the singing engine plays.
    virtual bool CanAutoHide();
    virtual void HidePage();
    // Places the menu stacks' top pages, shows this page, restarts the idle timer.
    virtual void ShowPage();
    virtual void DrawContent(kvgdi::Graphics* /*graphics*/) {}
    // Opaque black, the background picture, the shown extra pictures, then the texts.
    virtual int DrawBackground(kvgdi::Graphics* graphics);

    // The one repaint call of pages (client coordinates; null: the whole page). A layered
    // page is shown by one posted present at a time, however many redraws come before it.
    int RedrawRect(const RECT* rect);
    // An animation's frames (a page sliding): from Begin to End, or to a new size, every
    // redraw paints with one Graphics on the memory image and a stretched background is
    // copied from one made at Begin, so a frame that redraws the same area as the last
    // allocates nothing. What a frame's drawing changes on that Graphics other than its
    // clip and transform (its modes) holds for the next frame.
    void BeginSteadyPainting();
    void EndSteadyPainting();
    void SetAutoHide(int on, int timeoutMs);
    // The opener's title: the window record's CONTENT, kept when the skin is rebuilt.
    void SetTitle(const std::wstring& title);
    void AddAnchor(kvwin::Wnd* control, int moveX, int growX);
    void RemoveAllAnchors();
    void InitToolTip(kvwin::ToolTip& toolTip);
    // Runs modally with no accelerator table in force; the main table is in force after.
    INT_PTR DoModal() override;
    // Pops the page from its stack (deleting it once this handler has returned) and shows
    // the page below; a page on no stack stays.
    void ClosePage() override;

    void SetLayered(int layered) { m_layered = layered; }
    int IsLayered() const { return m_layered; }
    void SetPageStack(uikit::PageStack* stack) { m_pStack = stack; }
    uikit::PageStack* GetPageStack() const { return m_pStack; }
    const WinBitmapDC& MemoryImage() const { return m_memory; }
    int AnchorCount() const { return int(m_anchors.size()); }

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void RepaintArea(const RECT& rect) override;
    // Backspace (command 32785): cancel.
    void OnBackCommand() { OnCancel(); }
    // P (command 32798): press the focused control.
    void OnPressFocused();

    int m_autoHide = 1;
    int m_idleTimeoutMs = 5000;
    uikit::PageStack* m_pStack = nullptr;
    BLENDFUNCTION m_blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    COLORREF m_colorKey = 0;
    WinBitmapDC m_memory;
    int m_layered = 0;
    std::vector<std::unique_ptr<tagCONTROL>> m_anchors;
    int m_initialWidth = 0;
    int m_initialHeight = 0;
    HFONT m_toolTipFont = nullptr;
    std::unique_ptr<kvgdi::Graphics> m_steadyGraphics;
    // While steady: the stretched background picture at the page's size, and which picture
    // it was made from, so a frame copies it instead of scaling again.
    std::unique_ptr<kvgdi::Bitmap> m_steadyBackground;
    const kvgdi::Bitmap* m_steadyBackgroundSource = nullptr;
    bool m_presentPosted = false;

private:
    LRESULT OnRedrawAll();
    LRESULT OnLayeredRedraw();
    LRESULT OnPaintChildBackground(WPARAM wParam);
    // Background and content into the memory image, within the rectangle when given.
    void PaintImage(const RECT* clip);
    void PresentImage();
    void PostPresent();
    void PlaceStackTops();
    void FocusMainWindow();
};
