// The video window of a renderer: where it shows its pictures inside an owner window
// (IVideoWindow), and which part of the picture goes where (IBasicVideo). A graph answers
// both for its first renderer that has them. Positions are in pixels.
#pragma once

#include "karvo/media/graph_interfaces.h"

inline constexpr long OATRUE = -1;
inline constexpr long OAFALSE = 0;

struct IVideoWindow : IUnknown {
    // The window the pictures show in, as a child of it; 0 shows them nowhere. Call on
    // the thread of the owner window.
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT get_Owner(OAHWND* owner) = 0;
    // Kept for the caller; the video window is always a child without a frame.
    virtual HRESULT put_WindowStyle(long style) = 0;
    virtual HRESULT get_WindowStyle(long* style) = 0;
    // The window that gets the video window's mouse and key input: it takes none itself,
    // so input goes to the window below it.
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
    virtual HRESULT put_Visible(long visible) = 0;   // OATRUE or OAFALSE
    virtual HRESULT get_Visible(long* visible) = 0;
    // The video window's place in the owner's client area.
    virtual HRESULT SetWindowPosition(long left, long top, long width, long height) = 0;
    virtual HRESULT GetWindowPosition(long* left, long* top, long* width, long* height) = 0;

protected:
    ~IVideoWindow() = default;
};

struct IBasicVideo : IUnknown {
    virtual HRESULT get_AvgTimePerFrame(REFERENCE_TIME* frameDuration) = 0;
    virtual HRESULT get_VideoWidth(long* width) = 0;
    virtual HRESULT get_VideoHeight(long* height) = 0;
    // The part of the picture shown (video pixels); by default all of it.
    virtual HRESULT SetSourcePosition(long left, long top, long width, long height) = 0;
    virtual HRESULT GetSourcePosition(long* left, long* top, long* width, long* height) = 0;
    virtual HRESULT SetDefaultSourcePosition() = 0;
    // Where in the video window the picture goes, scaled to fit; the rest is black. By
    // default the whole video window.
    virtual HRESULT SetDestinationPosition(long left, long top, long width, long height) = 0;
    virtual HRESULT GetDestinationPosition(long* left, long* top, long* width, long* height) = 0;
    virtual HRESULT SetDefaultDestinationPosition() = 0;
    // The native size: MEDIA_E_NOT_CONNECTED before the renderer has a picture type.
    virtual HRESULT GetVideoSize(long* width, long* height) = 0;

protected:
    ~IBasicVideo() = default;
};

inline constexpr IID IID_IVideoWindow = kvcom::GuidLiteral("6B6A7E33-4C1D-4F2A-9B53-000000000001");
inline constexpr IID IID_IBasicVideo = kvcom::GuidLiteral("6B6A7E33-4C1D-4F2A-9B53-000000000002");
inline constexpr CLSID CLSID_VideoRenderer = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000030");
