/*
 * Connects the streaming thread's pictures with a surface on the owner window's thread. A
 * connection sets the layout and sizes the shared VideoPicture; each sample is then copied into it
 * and the surface, if there is one, is told to repaint. Window settings are stored under
 * m_windowLock and passed on to the surface under m_surfaceLock. The two locks are not held
 * together, so there is no order between them to keep. Source and destination rectangles go
 * straight to the picture, which has a lock of its own.
 */
#include "render/video_renderer.h"

#include "graph/graph_hooks.h"

namespace karvo::media {

namespace {
// An empty rectangle can be neither the source nor the target of the scaling, so zero is refused
// as well as negative sizes.
bool HasPositivePlace(long width, long height) { return width > 0 && height > 0; }
}  // namespace

VideoRenderer::VideoRenderer(IUnknown* outer, HRESULT* hr) : RendererBase(L"Video Renderer", outer, CLSID_VideoRenderer, true) {
    if (hr) *hr = S_OK;
}

VideoRenderer::~VideoRenderer() {
    std::unique_ptr<VideoSurface> surface;
    {
        // The surface is moved out under the lock but destroyed after it is released, when the
        // local pointer goes out of scope.
        std::lock_guard<std::mutex> lock(m_surfaceLock);
        surface = std::move(m_surface);
    }
}

VideoRenderer* VideoRenderer::Create() {
    auto* renderer = new VideoRenderer(nullptr, nullptr);
    renderer->NonDelegatingAddRef();
    return renderer;
}

HRESULT VideoRenderer::NonDelegatingQueryInterface(REFIID iid, void** object) {
    // The casts pick the base whose method table matches the interface asked for; a plain this
    // could point to another base.
    if (iid == IID_IVideoWindow) return kvcom::GetInterface(static_cast<IVideoWindow*>(this), object);
    if (iid == IID_IBasicVideo) return kvcom::GetInterface(static_cast<IBasicVideo*>(this), object);
    return RendererBase::NonDelegatingQueryInterface(iid, object);
}

HRESULT VideoRenderer::CheckMediaType(const MediaType& type) {
    return type.IsVideo() && RgbLayoutOf(type) ? S_OK : MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT VideoRenderer::SetMediaType(const MediaType& type) {
    // A type without an RGB layout leaves m_layout empty, and DoRenderSample then skips every
    // sample.
    m_layout = RgbLayoutOf(type);
    if (!m_layout) return MEDIA_E_TYPE_NOT_ACCEPTED;
    std::optional<VideoInfoHeader> info = type.VideoInfo();
    // 0 stands for a type that carries no video header; get_AvgTimePerFrame hands it out as it is.
    m_frameDuration = info ? info->AvgTimePerFrame : 0;
    m_picture->Configure(m_layout->width, m_layout->height, m_layout->bytesPerPixel);
    return S_OK;
}

HRESULT VideoRenderer::DoRenderSample(IMediaSample* sample) {
    uint8_t* bits = nullptr;
    // Samples that cannot be shown still return S_OK, so one bad picture does not become a
    // streaming error.
    if (!m_layout || FAILED(sample->GetPointer(&bits))) return S_OK;
    std::optional<FrameView> frame = FrameView::Of(bits, static_cast<size_t>(sample->GetActualDataLength()), *m_layout);
    if (!frame) return S_OK;   // a short sample shows nothing
    m_picture->Present(*frame);
    // The picture is in place before the surface hears of it, so the repaint finds the new one.
    // Holding the lock during the call keeps put_Owner from destroying the surface meanwhile;
    // PictureChanged merely schedules, so the wait is short.
    std::lock_guard<std::mutex> lock(m_surfaceLock);
    if (m_surface) m_surface->PictureChanged();
    return S_OK;
}

bool VideoRenderer::HasSurface() const {
    std::lock_guard<std::mutex> lock(m_surfaceLock);
    return m_surface != nullptr;
}

// ---- IVideoWindow ----

HRESULT VideoRenderer::put_Owner(OAHWND owner) {
    QRect window;
    bool visible;
    {
        std::lock_guard<std::mutex> lock(m_windowLock);
        // Setting the same owner again keeps the existing surface, without a rebuild.
        if (owner == m_owner) return S_OK;
        m_owner = owner;
        window = m_window;
        visible = m_visible;
    }
    // The old surface goes first, on this (the window) thread, out of the streaming
    // thread's reach before it is destroyed.
    std::unique_ptr<VideoSurface> surface;
    {
        std::lock_guard<std::mutex> lock(m_surfaceLock);
        surface = std::move(m_surface);
    }
    // Destroyed with no lock held, and before the new surface is made, so two surfaces do not
    // exist at once.
    surface.reset();
    if (owner == 0) return S_OK;
    surface = MakeVideoSurface(owner, m_picture);
    if (!surface) return S_OK;   // an owner nothing can be shown in: the pictures go nowhere
    // The new surface gets the stored place and visibility before it is published in m_surface, so
    // settings made while there was no owner take effect here.
    surface->SetWindowPosition(window);
    surface->SetVisible(visible);
    std::lock_guard<std::mutex> lock(m_surfaceLock);
    m_surface = std::move(surface);
    return S_OK;
}

HRESULT VideoRenderer::get_Owner(OAHWND* owner) {
    if (!owner) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_windowLock);
    *owner = m_owner;
    return S_OK;
}

HRESULT VideoRenderer::put_WindowStyle(long style) {
    std::lock_guard<std::mutex> lock(m_windowLock);
    m_style = style;
    return S_OK;
}

HRESULT VideoRenderer::get_WindowStyle(long* style) {
    if (!style) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_windowLock);
    *style = m_style;
    return S_OK;
}

HRESULT VideoRenderer::put_MessageDrain(OAHWND drain) {
    std::lock_guard<std::mutex> lock(m_windowLock);
    m_drain = drain;
    return S_OK;
}

HRESULT VideoRenderer::get_MessageDrain(OAHWND* drain) {
    if (!drain) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_windowLock);
    *drain = m_drain;
    return S_OK;
}

HRESULT VideoRenderer::put_Visible(long visible) {
    {
        std::lock_guard<std::mutex> lock(m_windowLock);
        // Any value but OAFALSE shows the window: 1 is accepted too, and get_Visible then reports
        // it as OATRUE, which is -1.
        m_visible = visible != OAFALSE;
    }
    std::lock_guard<std::mutex> lock(m_surfaceLock);
    if (m_surface) m_surface->SetVisible(visible != OAFALSE);
    return S_OK;
}

HRESULT VideoRenderer::get_Visible(long* visible) {
    if (!visible) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_windowLock);
    *visible = m_visible ? OATRUE : OAFALSE;
    return S_OK;
}

HRESULT VideoRenderer::SetWindowPosition(long left, long top, long width, long height) {
    // A size of zero is allowed here, unlike in the source and destination rectangles. The place
    // is stored even without a surface, for the next put_Owner.
    if (width < 0 || height < 0) return E_INVALIDARG;
    const QRect window(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
    {
        std::lock_guard<std::mutex> lock(m_windowLock);
        m_window = window;
    }
    std::lock_guard<std::mutex> lock(m_surfaceLock);
    if (m_surface) m_surface->SetWindowPosition(window);
    return S_OK;
}

HRESULT VideoRenderer::GetWindowPosition(long* left, long* top, long* width, long* height) {
    if (!left || !top || !width || !height) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_windowLock);
    *left = m_window.x();
    *top = m_window.y();
    *width = m_window.width();
    *height = m_window.height();
    return S_OK;
}

// ---- IBasicVideo ----

HRESULT VideoRenderer::get_AvgTimePerFrame(REFERENCE_TIME* frameDuration) {
    if (!frameDuration) return E_POINTER;
    // The connection is tested first because m_frameDuration keeps its last value after a
    // disconnect.
    if (!InputPin()->IsConnected()) return MEDIA_E_NOT_CONNECTED;
    *frameDuration = m_frameDuration;
    return S_OK;
}

HRESULT VideoRenderer::GetVideoSize(long* width, long* height) {
    if (!width || !height) return E_POINTER;
    if (!InputPin()->IsConnected()) return MEDIA_E_NOT_CONNECTED;
    const QSize size = m_picture->VideoSize();
    *width = size.width();
    *height = size.height();
    return S_OK;
}

HRESULT VideoRenderer::get_VideoWidth(long* width) {
    // GetVideoSize needs both pointers, so the unwanted height goes to a local. A null width is
    // still refused there with E_POINTER.
    long height = 0;
    return GetVideoSize(width, &height);
}

HRESULT VideoRenderer::get_VideoHeight(long* height) {
    long width = 0;
    return GetVideoSize(&width, height);
}

HRESULT VideoRenderer::SetSourcePosition(long left, long top, long width, long height) {
    const QSize size = m_picture->VideoSize();
    // The rectangle must lie wholly inside the picture: with a width of 640, left 320 and width
    // 320 just fit, while left 321 is refused. Before the first connection the size is 0 x 0, so
    // every rectangle is refused.
    if (!HasPositivePlace(width, height) || left < 0 || top < 0 || left + width > size.width() || top + height > size.height()) {
        return E_INVALIDARG;
    }
    m_picture->SetSource(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height)));
    return S_OK;
}

HRESULT VideoRenderer::GetSourcePosition(long* left, long* top, long* width, long* height) {
    if (!left || !top || !width || !height) return E_POINTER;
    const QRect source = m_picture->Source();
    *left = source.x();
    *top = source.y();
    *width = source.width();
    *height = source.height();
    return S_OK;
}

HRESULT VideoRenderer::SetDefaultSourcePosition() {
    m_picture->SetSource(std::nullopt);
    return S_OK;
}

HRESULT VideoRenderer::SetDestinationPosition(long left, long top, long width, long height) {
    // Left and top are free, even negative: Paint clips to the window, so a destination may reach
    // beyond it.
    if (!HasPositivePlace(width, height)) return E_INVALIDARG;
    m_picture->SetDestination(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height)));
    return S_OK;
}

HRESULT VideoRenderer::GetDestinationPosition(long* left, long* top, long* width, long* height) {
    if (!left || !top || !width || !height) return E_POINTER;
    QRect window;
    {
        std::lock_guard<std::mutex> lock(m_windowLock);
        window = m_window;
    }
    // Without a set destination this is the window's size at the origin: a window at (10, 20) of
    // 320 x 240 gives (0, 0, 320, 240).
    const QRect destination = m_picture->Destination(window);
    *left = destination.x();
    *top = destination.y();
    *width = destination.width();
    *height = destination.height();
    return S_OK;
}

HRESULT VideoRenderer::SetDefaultDestinationPosition() {
    m_picture->SetDestination(std::nullopt);
    return S_OK;
}

}  // namespace karvo::media
