/*
 * Turns mouse and key input into a position and shows it by drawing bitmaps into a layered
 * parent's image, since WM_PAINT itself draws nothing. Input goes through Geometry to SetPos,
 * which clamps and stores the position; Repaint then posts the kit's layeredRedraw message, and
 * WindowProc answers it by calling DrawSkin. The parent learns of changes through posted messages.
 * Bitmaps are held as plain pointers that this code never deletes, so they must outlive their use
 * here.
 */
#include "uikit/bitmap_slider.h"

#include <cstdlib>

#include "kvgdi/graphics.h"
#include "kvwin/control_codes.h"
#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/paint.h"
#include "kvwin/window_api.h"
#include "uikit/kit_context.h"
#include "uikit/layered_child.h"

// WM_SHOWWINDOW and WM_ENABLE share one handler because both need only the default handling
// followed by a redraw.
const kvwin::MessageEntry<CBitmapSlider> CBitmapSlider::kMessages[] = {
    {WM_LBUTTONDOWN, &CBitmapSlider::OnLButtonDownMessage},
    {WM_MOUSEMOVE, &CBitmapSlider::OnMouseMoveMessage},
    {WM_LBUTTONUP, &CBitmapSlider::OnLButtonUpMessage},
    {WM_GETDLGCODE, &CBitmapSlider::OnGetDlgCodeMessage},
    {WM_KEYDOWN, &CBitmapSlider::OnKeyDownMessage},
    {WM_SETFOCUS, &CBitmapSlider::OnSetFocusMessage},
    {WM_KILLFOCUS, &CBitmapSlider::OnKillFocusMessage},
    {WM_SHOWWINDOW, &CBitmapSlider::OnRepaintAfterDefault},
    {WM_ENABLE, &CBitmapSlider::OnRepaintAfterDefault},
    {WM_SIZE, &CBitmapSlider::OnSizeMessage},
    {WM_ERASEBKGND, &CBitmapSlider::OnEraseBackground},
    {WM_PAINT, &CBitmapSlider::OnPaintMessage},
};

// The window goes while the members still exist and virtual calls still reach this class; in a
// base destructor, messages sent during destruction would no longer arrive at this WindowProc.
CBitmapSlider::~CBitmapSlider() { DestroyWindow(); }

LRESULT CBitmapSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message number comes from the kit profile at run time, so it is tested here before the
    // table is tried.
    if (message == uikit::GetKitProfile().messages.layeredRedraw) {
        // Only a layered page shows what a slider draws.
        if (uikit::HasLayeredParent(*this)) {
            uikit::PaintIntoParentImage(*this, [this](kvgdi::Graphics& graphics) { DrawSkin(graphics); });
        }
        return 0;
    }
    return kvwin::RouteMessage<kvwin::Static>(this, kMessages, message, wParam, lParam);
}

// Builds the measurements along the slider's own axis afresh on each call, so a resize or a
// changed margin needs no other update. The rest of the arithmetic can then ignore whether the
// slider is vertical.
SliderGeometry CBitmapSlider::Geometry() const {
    RECT client{};
    GetClientRect(&client);
    SliderGeometry geometry;
    geometry.minimum = m_minimum;
    geometry.maximum = m_maximum;
    if (m_vertical) {
        geometry.clientStart = client.top;
        geometry.clientEnd = client.bottom;
        geometry.marginStart = m_marginTop;
        geometry.marginEnd = m_marginBottom;
        geometry.thumbLength = m_thumbHeight;
    } else {
        geometry.clientStart = client.left;
        geometry.clientEnd = client.right;
        geometry.marginStart = m_marginLeft;
        geometry.marginEnd = m_marginRight;
        geometry.thumbLength = m_thumbWidth;
    }
    return geometry;
}

// These macros keep the sign. With the mouse captured, a pointer five pixels left of the window
// gives -5, where a plain LOWORD would give 65531.
int CBitmapSlider::Along(LPARAM lParam) const { return m_vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

void CBitmapSlider::Repaint() {
    Invalidate(TRUE);
    // Posting delays the drawing until the current handler has finished changing state. The handle
    // test lets SetPos run before the window is created.
    if (GetSafeHwnd() != nullptr) PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
}

// The message is posted, so the parent handles it later; it should use the position carried in
// lParam, as m_position may have moved on by then.
void CBitmapSlider::TellParent(UINT message) const {
    if (kvwin::Wnd* parent = GetParent()) parent->PostMessage(message, GetDlgCtrlID(), m_position);
}

// Tells the parent nothing. The input handlers call TellParent themselves, so a position set by
// the program is not echoed back.
void CBitmapSlider::SetPos(int position) {
    m_position = Geometry().Clamp(position);
    Repaint();
}

int CBitmapSlider::SetThumbImage(kvgdi::Bitmap* activeThumb, kvgdi::Bitmap* thumb) {
    m_activeThumb = activeThumb;
    m_thumb = thumb;
    m_thumbSet = true;
    // A null picture leaves the last thumb size in place. The size is taken from the normal thumb
    // alone, and it also serves for geometry and the grip test when the active thumb is shown.
    if (thumb != nullptr) {
        m_thumbWidth = int(thumb->GetWidth());
        m_thumbHeight = int(thumb->GetHeight());
    }
    if (GetSafeHwnd() != nullptr) PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
    return 1;
}

void CBitmapSlider::SetChannelImages(kvgdi::Bitmap* channel, kvgdi::Bitmap* activeChannel) {
    m_channel = channel;
    m_activeChannel = activeChannel;
    // A new channel drops the fill that went with the old one, so a fill has to be set after the
    // channel to be seen.
    m_fill = nullptr;
    m_activeFill = nullptr;
    m_fillShown = false;
    m_channelSet = true;
    if (GetSafeHwnd() != nullptr) PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
}

// Paints back to front: channel, then fill, then thumb, each covering the one before.
void CBitmapSlider::DrawSkin(kvgdi::Graphics& graphics) {
    GetClientRect(&m_client);
    const RECT& c = m_client;
    const bool activeLook = m_useActivePictures && (m_dragging || m_focused);
    // A client 200 wide with margins of 10 on both sides leaves a channel of 180.
    const int channelWidth = c.right - m_marginRight - m_marginLeft - c.left;
    const int channelHeight = c.bottom - m_marginBottom - m_marginTop - c.top;
    if (m_channelSet) {
        kvgdi::Bitmap* channel = activeLook && m_activeChannel != nullptr ? m_activeChannel : m_channel;
        if (channel != nullptr) {
            graphics.DrawImage(channel, kvgdi::Rect(m_marginLeft, m_marginTop, channelWidth, channelHeight));
        }
    }
    // Fill and thumb both use this pixel, which makes the fill end under the middle of the thumb.
    const int centre = PosToPixel(m_position);
    if (m_fillShown) {
        kvgdi::Bitmap* fill = activeLook && m_activeFill != nullptr ? m_activeFill : m_fill;
        // A horizontal fill is cropped, not squeezed: with a left margin of 10 and the centre at
        // 60, the first 50 columns of the picture are drawn.
        if (fill != nullptr && !m_vertical) {
            graphics.DrawImage(fill, m_marginLeft + c.left, c.top + m_marginTop, 0, 0, centre - m_marginLeft - c.left,
                               channelHeight, kvgdi::UnitPixel);
        } else if (fill != nullptr) {
            // A vertical fill runs from the thumb down to the channel's end. The source starts
            // equally far down, so the picture seems to stand still while the thumb uncovers it:
            // top margin 10 and centre 60 start at source row 50.
            const int from = centre - m_marginTop - c.top;
            graphics.DrawImage(fill, m_marginLeft + c.left, centre, 0, from, channelWidth,
                               c.bottom - m_marginBottom - centre, kvgdi::UnitPixel);
        }
    }
    // An inactive slider still shows channel and fill but no thumb.
    if (m_thumbSet && m_active) {
        const double scale = uikit::GetKitProfile().sliderThumbScale;
        if (m_vertical) {
            // Near the start half the thumb would lie outside: centre 6 with height 20 gives -4,
            // which becomes 0.
            m_lastThumb = POINT{m_marginLeft, std::max(0, centre - m_thumbHeight / 2)};
        } else {
            m_lastThumb = POINT{std::max(0, centre - m_thumbWidth / 2), m_marginTop};
        }
        // The active thumb depends on focus alone, while channel and fill also change during a
        // drag.
        kvgdi::Bitmap* thumb = m_useActivePictures && m_focused && m_activeThumb != nullptr ? m_activeThumb : m_thumb;
        if (thumb != nullptr) {
            graphics.DrawImage(thumb, kvgdi::RectF(kvgdi::REAL(m_lastThumb.x), kvgdi::REAL(m_lastThumb.y),
                                                   kvgdi::REAL(thumb->GetWidth() * scale),
                                                   kvgdi::REAL(thumb->GetHeight() * scale)));
        }
    }
}

LRESULT CBitmapSlider::OnLButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    if (!m_active || !m_mouseEnabled) return 0;
    m_dragging = true;
    // Capture keeps moves and the button release coming when the pointer leaves the window.
    SetCapture();
    SetFocus();
    const int pointer = Along(lParam);
    const int centre = PosToPixel(m_position);
    // With a thumb 20 wide centred at 100, a press at 106 keeps an offset of 6, while a press at
    // 130 gives 0 and moves the centre there.
    const int halfThumb = (m_vertical ? m_thumbHeight : m_thumbWidth) / 2;
    // A press on the thumb keeps the grip; elsewhere the thumb's centre jumps to the pointer.
    m_dragOffset = std::abs(pointer - centre) > halfThumb ? 0 : pointer - centre;
    // Running the move code with the same point applies the press at once and sends the first
    // UM_SLIDER_MOVING. It needs m_dragging and m_dragOffset already set.
    OnMouseMoveMessage(wParam, lParam);
    Repaint();
    return Default();
}

LRESULT CBitmapSlider::OnMouseMoveMessage(WPARAM /*wParam*/, LPARAM lParam) {
    if (m_dragging && m_active) {
        const SliderGeometry geometry = Geometry();
        // The grip offset comes off first, giving the wanted thumb centre; that is held inside the
        // channel and only then converted to a position.
        SetPos(geometry.PixelToPos(geometry.HoldInChannel(Along(lParam) - m_dragOffset)));
        TellParent(UM_SLIDER_MOVING);
    }
    return Default();
}

LRESULT CBitmapSlider::OnLButtonUpMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (!m_active || !m_mouseEnabled) return 0;
    // Releases the capture only if this window holds it, so another window's capture is left
    // alone.
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
    m_dragging = false;
    Repaint();
    // The final position is the one set by the last move; the release point itself is not used.
    TellParent(UM_SLIDER_MOVED);
    return Default();
}

LRESULT CBitmapSlider::OnGetDlgCodeMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // While Tab is down the default answer stands, which leaves Tab to the dialog's navigation.
    // Otherwise the slider claims all keys, or the dialog would take the arrows to move the focus.
    if ((::GetKeyState(VK_TAB) & 0x8000) != 0) return Default();
    return DLGC_WANTALLKEYS;
}

// Steps may overshoot, because SetPos clamps: from 95 with a page step of 10 and a maximum of 100,
// 105 is stored as 100. Each handled key counts as a finished move, so it sends UM_SLIDER_MOVED
// without a UM_SLIDER_MOVING.
LRESULT CBitmapSlider::OnKeyDownMessage(WPARAM wParam, LPARAM /*lParam*/) {
    if (!m_active) return 0;
    int position = m_position;
    bool handled = true;
    switch (wParam) {
    case VK_PRIOR:
        position -= m_pageStep;
        break;
    case VK_NEXT:
        position += m_pageStep;
        break;
    case VK_END:
        position = m_maximum;
        break;
    case VK_HOME:
        position = m_minimum;
        break;
    case VK_LEFT:
    case VK_UP:
        position -= m_lineStep;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        position += m_lineStep;
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        SetPos(position);
        TellParent(UM_SLIDER_MOVED);
    }
    return Default();
}

LRESULT CBitmapSlider::OnSetFocusMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    m_focused = true;
    Repaint();
    return result;
}

LRESULT CBitmapSlider::OnKillFocusMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    m_focused = false;
    Repaint();
    return result;
}

LRESULT CBitmapSlider::OnRepaintAfterDefault(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    // Posted after the default handling, so the redraw finds the new shown or enabled state in
    // place.
    PostMessage(uikit::GetKitProfile().messages.layeredRedraw);
    return result;
}

LRESULT CBitmapSlider::OnSizeMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    const LRESULT result = Default();
    GetClientRect(&m_client);
    return result;
}

// TRUE reports the background as erased, so Windows paints none.
LRESULT CBitmapSlider::OnEraseBackground(WPARAM /*wParam*/, LPARAM /*lParam*/) { return TRUE; }

LRESULT CBitmapSlider::OnPaintMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // The empty BeginPaint and EndPaint pair validates the update region; without it Windows would
    // keep sending WM_PAINT.
    PAINTSTRUCT paint{};
    ::BeginPaint(GetSafeHwnd(), &paint);
    ::EndPaint(GetSafeHwnd(), &paint);
    return 0;
}
