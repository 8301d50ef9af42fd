// The video renderer: a clocked sink of RGB24 or RGB32 pictures of any size, either row
// order. At each picture's time its streaming thread copies the picture into the
// renderer's VideoPicture and tells the surface; late pictures are dropped and counted.
// Its video window (IVideoWindow, IBasicVideo) lives on the owner window's thread.
#pragma once

#include <memory>
#include <mutex>

#include "karvo/media/renderer_base.h"
#include "karvo/media/video_interfaces.h"
#include "karvo/media/video_surface.h"

namespace karvo::media {

class VideoRenderer final : public RendererBase, public IVideoWindow, public IBasicVideo {
public:
    VideoRenderer(IUnknown* outer, HRESULT* hr);
    ~VideoRenderer() override;
    // A new renderer with one reference.
    static VideoRenderer* Create();

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT DoRenderSample(IMediaSample* sample) override;

    // IVideoWindow
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT get_Owner(OAHWND* owner) override;
    HRESULT put_WindowStyle(long style) override;
    HRESULT get_WindowStyle(long* style) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT get_MessageDrain(OAHWND* drain) override;
    HRESULT put_Visible(long visible) override;
    HRESULT get_Visible(long* visible) override;
    HRESULT SetWindowPosition(long left, long top, long width, long height) override;
    HRESULT GetWindowPosition(long* left, long* top, long* width, long* height) override;
    // IBasicVideo
    HRESULT get_AvgTimePerFrame(REFERENCE_TIME* frameDuration) override;
    HRESULT get_VideoWidth(long* width) override;
    HRESULT get_VideoHeight(long* height) override;
    HRESULT SetSourcePosition(long left, long top, long width, long height) override;
    HRESULT GetSourcePosition(long* left, long* top, long* width, long* height) override;
    HRESULT SetDefaultSourcePosition() override;
    HRESULT SetDestinationPosition(long left, long top, long width, long height) override;
    HRESULT GetDestinationPosition(long* left, long* top, long* width, long* height) override;
    HRESULT SetDefaultDestinationPosition() override;
    HRESULT GetVideoSize(long* width, long* height) override;

    // What the surface paints from (shared, so a surface may outlive the renderer).
    std::shared_ptr<VideoPicture> Picture() const { return m_picture; }
    bool HasSurface() const;

private:
    const std::shared_ptr<VideoPicture> m_picture = std::make_shared<VideoPicture>();
    std::optional<RgbLayout> m_layout;        // set at connection, read by the streaming thread while active
    REFERENCE_TIME m_frameDuration = 0;       // set at connection

    mutable std::mutex m_surfaceLock;
    std::unique_ptr<VideoSurface> m_surface;  // guarded by m_surfaceLock; made and destroyed on the owner's thread

    // The video window's settings; changed on the owner's thread.
    mutable std::mutex m_windowLock;
    OAHWND m_owner = 0;                       // guarded by m_windowLock
    OAHWND m_drain = 0;                       // guarded by m_windowLock
    long m_style = 0;                         // guarded by m_windowLock
    bool m_visible = true;                    // guarded by m_windowLock
    QRect m_window;                           // guarded by m_windowLock
};

}  // namespace karvo::media
