// The slider of skinned pages (volumes, tuning, playback progress): a channel picture, an
// optional filled part and a thumb picture drawn into the page's memory image; it follows
// mouse drags and the keyboard and tells its parent the position.
#pragma once

#include "kvgdi/image.h"
#include "kvwin/message_map.h"
#include "kvwin/static_control.h"
#include "uikit/slider_geometry.h"

namespace kvgdi {
class Graphics;
}

// Posted to the parent: wParam the slider's id, lParam the position.
inline constexpr UINT UM_SLIDER_MOVING = 10449;   // on the press and every move while dragged
inline constexpr UINT UM_SLIDER_MOVED = 10450;    // on the release and after every handled key

class CBitmapSlider : public kvwin::Static {
public:
    CBitmapSlider() = default;
    ~CBitmapSlider() override;

    // Limits the value to the maximum, then to the minimum, and repaints; the parent is not told.
    void SetPos(int position);
    int GetPos() const { return m_position; }
    // Stores both thumbs (borrowed); the thumb's size comes from the normal one. Returns 1.
    int SetThumbImage(kvgdi::Bitmap* activeThumb, kvgdi::Bitmap* thumb);
    // Stores both channels (borrowed) and drops the fill pictures.
    void SetChannelImages(kvgdi::Bitmap* channel, kvgdi::Bitmap* activeChannel);

    int PosToPixel(int position) const { return Geometry().PosToPixel(position); }
    int PixelToPos(int pixel) const { return Geometry().PixelToPos(pixel); }
    virtual void DrawSkin(kvgdi::Graphics& graphics);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Set by pages directly.
    int m_maximum = 100;
    int m_minimum = 0;
    int m_pageStep = 1;
    int m_lineStep = 1;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_marginTop = 0;
    int m_marginBottom = 0;
    bool m_vertical = false;
    // Shows the active channel while dragged or focused, the active thumb while focused.
    bool m_useActivePictures = true;
    bool m_active = true;          // mouse, keys and the thumb's drawing need it
    bool m_mouseEnabled = true;    // the mouse buttons need it
    kvgdi::Bitmap* m_fill = nullptr;
    kvgdi::Bitmap* m_activeFill = nullptr;
    bool m_fillShown = false;

    int ThumbWidth() const { return m_thumbWidth; }
    int ThumbHeight() const { return m_thumbHeight; }
    bool IsDragging() const { return m_dragging; }
    POINT LastThumbPosition() const { return m_lastThumb; }

private:
    SliderGeometry Geometry() const;
    int Along(LPARAM lParam) const;
    void Repaint();
    void TellParent(UINT message) const;

    LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDlgCodeMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRepaintAfterDefault(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBackground(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);

    static const kvwin::MessageEntry<CBitmapSlider> kMessages[];

    int m_position = 0;
    RECT m_client{};
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    POINT m_lastThumb{-1, -1};
    int m_dragOffset = 0;
    bool m_thumbSet = false;
    bool m_channelSet = false;
    bool m_dragging = false;
    bool m_focused = false;
    kvgdi::Bitmap* m_channel = nullptr;
    kvgdi::Bitmap* m_activeChannel = nullptr;
    kvgdi::Bitmap* m_thumb = nullptr;
    kvgdi::Bitmap* m_activeThumb = nullptr;
};
