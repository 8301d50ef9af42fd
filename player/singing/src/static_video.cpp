/*
 * A static control that lets the video player's presenter paint its surface and refits the video
 * when its size changes. Without a player it paints nothing.
 */
#include "singing/static_video.h"

#include "kvwin/message_map.h"
#include "kvwin/paint.h"
#include "singing/video_player.h"

LRESULT CStaticVideo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    static const kvwin::MessageEntry<CStaticVideo> kMessages[] = {
        {WM_PAINT, &CStaticVideo::OnPaintMessage},
        {WM_ERASEBKGND, &CStaticVideo::OnEraseBackground},
        {WM_SIZE, &CStaticVideo::OnSizeMessage},
    };
    return kvwin::RouteMessage<kvwin::Static>(this, kMessages, message, wParam, lParam);
}

LRESULT CStaticVideo::OnPaintMessage(WPARAM, LPARAM) {
    if (m_pPlayer && m_pPlayer->GetPresenter()) m_pPlayer->GetPresenter()->Paint(false);
    // Marks the window as painted. Without this pair Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    ::BeginPaint(GetSafeHwnd(), &paint);
    ::EndPaint(GetSafeHwnd(), &paint);
    return 0;
}

// Claims the background as erased, which avoids flicker between frames.
LRESULT CStaticVideo::OnEraseBackground(WPARAM, LPARAM) { return TRUE; }

LRESULT CStaticVideo::OnSizeMessage(WPARAM wParam, LPARAM lParam) {
    if (m_pPlayer) m_pPlayer->FitVideo();
    return kvwin::Static::WindowProc(WM_SIZE, wParam, lParam);
}
