#include "singing/wnd_lyrics.h"

#include <utility>

#include "kvgdi/graphics.h"
#include "kvwin/layered.h"
#include "kvwin/paint.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "singing/engine_lyrics.h"
#include "uikit/skin_names.h"

namespace {

constexpr kvgdi::ARGB kClearedWindow = 0xFF000000;
constexpr float kOwnFontPixels = 40.0f;

// The window's template: a disabled pop-up without controls (46 x 28 dialog units of the
// 8-point system font); its owner sizes and places it.
void RegisterLyricWindowTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_DISABLED | WS_SYSMENU | DS_CONTROL | DS_SETFONT | DS_FIXEDSYS;
        dialog.width = 69;
        dialog.height = 45;
        kvwin::RegisterDialogTemplate(CWndLyrics::IDD, std::move(dialog));
    });
}

}  // namespace

CWndLyrics::CWndLyrics(kvwin::Wnd* parent, const std::wstring& fontFamily)
    : kvwin::Dialog(IDD, parent),
      m_ownFont(std::make_shared<kvgdi::Font>(fontFamily.c_str(), kOwnFontPixels, kvgdi::FontStyleRegular,
                                              kvgdi::UnitPixel)),
      m_rowFont(m_ownFont) {
    RegisterLyricWindowTemplate();
    for (int row = 0; row < 2; ++row) m_painter.SetRowRect(row, m_rowRects[row]);
    m_painter.SetFont(m_rowFont.get());
    Reset();
}

CWndLyrics::~CWndLyrics() {
    if (m_thread) {
        m_stopEvent->Set();
        m_thread->Join();
    }
    DestroyWindow();
}

// ---- settings ----

void CWndLyrics::SetTimeSource(TimeSource source) {
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_timeSource = source;
    m_frameDue = true;
}

void CWndLyrics::SetBeatImageName(const std::wstring& name) {
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_painter.SetBeatImageName(name);
    m_frameDue = true;
}

void CWndLyrics::SetBeatRect(const RECT& rect) {
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_painter.SetBeatRect(rect);
    m_frameDue = true;
}

void CWndLyrics::SetRowRects(const RECT& row0, const RECT& row1) {
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_rowRects[0] = row0;
    m_rowRects[1] = row1;
    for (int row = 0; row < 2; ++row) m_painter.SetRowRect(row, m_rowRects[row]);
    m_frameDue = true;
}

void CWndLyrics::SetLyricFont(std::shared_ptr<const kvgdi::Font> font) {
    std::shared_ptr<const kvgdi::Font> previous;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        previous = std::exchange(m_rowFont, font ? std::move(font) : m_ownFont);
        m_painter.SetFont(m_rowFont.get());
        m_frameDue = true;
    }
    // previous goes here, after the lock: no frame can be drawing with it any more.
}

// ---- the song ----

void CWndLyrics::Reset() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_painter.ResetRows();
    m_painter.Document().Clear();
    m_frameDue = true;
}

void CWndLyrics::LoadFromEngine() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    LoadLyricsFromEngine(m_painter.Document());
    m_frameDue = true;
}

// ---- the thread ----

bool CWndLyrics::StartThread() {
    if (m_thread) StopThread();
    auto stopEvent = std::make_unique<karvo::Event>(karvo::Event::Reset::Auto);
    auto thread = std::make_unique<karvo::WorkerThread>();
    m_stopEvent = std::move(stopEvent);
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_frameDue = true;
    }
    karvo::Event* stop = m_stopEvent.get();
    if (!thread->Start([this, stop] { ThreadLoop(*stop); })) {
        m_stopEvent.reset();
        return false;
    }
    m_thread = std::move(thread);
    return true;
}

void CWndLyrics::StopThread() {
    if (m_thread) {
        m_stopEvent->Set();
        // The thread only draws and presents (never sends to a window), so a plain join
        // cannot wait on this thread.
        m_thread->Join();
        m_thread.reset();
        m_stopEvent.reset();
    }
    ClearRows();
}

void CWndLyrics::ThreadLoop(karvo::Event& stop) {
    while (!stop.Wait(kFramePeriodMs)) DrawFrame();
}

void CWndLyrics::ClearRows() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (!m_memory.IsValid()) return;
    kvgdi::Graphics graphics(m_memory.GetDC());
    graphics.Clear(kvgdi::Color(kClearedWindow));
    m_painter.ClearRows(graphics);
    Present();
    // The next frame draws whatever the time: the blank shown is no frame of the song.
    m_frameDue = true;
}

// ---- frames ----

void CWndLyrics::DrawFrame() {
    std::lock_guard<std::mutex> lock(m_frameLock);
    const HWND hwnd = GetSafeHwnd();
    if (!hwnd || !::IsWindow(hwnd) || !m_timeSource || !m_memory.IsValid()) return;
    const int time = m_timeSource();
    if (time == m_lastTime && !m_frameDue) return;   // a paused or stopped song costs nothing
    {
        kvgdi::Graphics graphics(m_memory.GetDC());
        m_painter.Paint(graphics, time);
    }
    Present();
    m_lastTime = time;
    m_frameDue = false;
}

void CWndLyrics::Present() {
    const HWND hwnd = GetSafeHwnd();
    RECT window{};
    if (!hwnd || !::GetWindowRect(hwnd, &window)) return;
    const QImage* image = m_memory.GetImage();
    const SIZE size{window.right - window.left, window.bottom - window.top};
    // Between a resize and its WM_SIZE the picture has the old size: the new one comes
    // with the next frame, rather than the window being sized back to the old picture.
    if (!image || size.cx != image->width() || size.cy != image->height()) {
        m_frameDue = true;
        return;
    }
    const POINT position{window.left, window.top};
    const POINT origin{0, 0};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(hwnd, nullptr, &position, &size, m_memory.GetDC(), &origin, 0, &blend, ULW_ALPHA);
}

// ---- messages ----

int CWndLyrics::OnCreate(CREATESTRUCTW* create) {
    ModifyStyle(WS_CAPTION, 0);
    // Before the first show: a layered window made later would be made again natively.
    ModifyStyleEx(0, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        if (m_painter.BeatImageName().empty()) m_painter.SetBeatImageName(uikit::kPictureBigBeatBat);
        for (int row = 0; row < 2; ++row) m_painter.SetRowRect(row, m_rowRects[row]);
        // Also forgets the rows' cached lines (the upper row is left-aligned, the lower
        // right-aligned from the start).
        m_painter.SetFont(m_rowFont.get());
    }
    return kvwin::Dialog::OnCreate(create);
}

void CWndLyrics::OnSize(UINT type, int width, int height) {
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_memory.Destroy();
        if (width > 0 && height > 0) {
            try {
                m_memory.Create(nullptr, width, height);
            } catch (const WinBitmapDCException&) {
                // No picture at this size: frames wait for a size that can have one.
            }
        }
        // Also while paused: the new picture is empty until a frame fills it.
        m_frameDue = true;
    }
    kvwin::Dialog::OnSize(type, width, height);
}

BOOL CWndLyrics::OnEraseBkgnd(HDC /*dc*/) { return TRUE; }

void CWndLyrics::OnPaint() {
    // The picture reaches the screen through UpdateLayeredWindow alone.
    PAINTSTRUCT paint;
    ::BeginPaint(GetSafeHwnd(), &paint);
    ::EndPaint(GetSafeHwnd(), &paint);
}
