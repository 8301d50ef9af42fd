// Pages' painting: the background, the memory image and the protocol with the controls
// that draw themselves into it.
#include <QPainter>

#include <optional>

#include "kvgdi/graphics.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/layered.h"
#include "kvwin/rect.h"
#include "kvwin/window_api.h"
#include "uikit/image_res_manager.h"
#include "uikit/layered_child.h"
#include "uikit/list_base.h"

// Paints from back to front: opaque black, the page picture, the images marked as shown, then the
// strings. An image whose picture the store does not have is skipped.
int CListBase::DrawBackground(kvgdi::Graphics* graphics) {
    graphics->Clear(kvgdi::Color(0xFF000000));
    RECT client{};
    GetClientRect(&client);
    if (kvgdi::Bitmap* picture = m_records.background.picture) {
        kvgdi::Bitmap* stretched = m_steadyBackground.get();
        if (m_records.background.stretch != 0) {
            // The prepared copy serves only while both its source picture and the client size
            // still match. After a change of either, the picture is stretched for each frame
            // again.
            if (stretched != nullptr && m_steadyBackgroundSource == picture && int(stretched->GetWidth()) == client.right &&
                int(stretched->GetHeight()) == client.bottom) {
                graphics->DrawImage(stretched, 0, 0);
            } else {
                graphics->DrawImage(picture, kvgdi::Rect(0, 0, client.right, client.bottom));
            }
        } else {
            graphics->DrawImage(picture, 0, 0);
        }
    }
    const CImageResManager* store = CImageResManager::GetInstance();
    for (const auto& [name, image] : m_records.images) {
        if (image->shown != 1) continue;
        if (kvgdi::Bitmap* picture = store->GetImage(image->src)) {
            graphics->DrawImage(picture, kvgdi::Rect(image->left, image->top, image->width, image->height));
        }
    }
    DrawStrings(graphics);
    return 1;
}

// Redraws the page's own layers into the memory image, within the clip or everywhere when it is
// null. Child controls are not included; they have to draw themselves again on top.
void CListBase::PaintImage(const RECT* clip) {
    if (!m_memory.IsValid()) return;
    // Holds a Graphics for this call alone when no steady one exists; it is destroyed on return.
    std::optional<kvgdi::Graphics> own;
    kvgdi::Graphics* graphics = m_steadyGraphics.get();
    if (graphics != nullptr) {
        // Back to a fresh Graphics' clip and transform; the same area as the last frame
        // leaves the painter untouched.
        graphics->ResetTransform();
        if (clip == nullptr) graphics->ResetClip();
    } else {
        graphics = &own.emplace(m_memory.GetDC());
    }
    // Graphics takes a width and height where RECT has edges: left 10, top 20, right 110, bottom
    // 70 becomes a clip of 100 by 50 at (10, 20).
    if (clip != nullptr) graphics->SetClip(kvgdi::Rect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top));
    DrawBackground(graphics);
    DrawContent(graphics);
}

// Prepares for many frames in a row by keeping one Graphics and, if useful, an already stretched
// background. Further calls do nothing until EndSteadyPainting. OnSize ends it, so an animation
// that wants it afterwards has to begin again.
void CListBase::BeginSteadyPainting() {
    if (m_steadyGraphics != nullptr || !m_memory.IsValid()) return;
    m_steadyGraphics = std::make_unique<kvgdi::Graphics>(m_memory.GetDC());
    kvgdi::Bitmap* picture = m_records.background.picture;
    RECT client{};
    GetClientRect(&client);
    if (picture == nullptr || m_records.background.stretch == 0 || client.right <= 0 || client.bottom <= 0) return;
    // A picture of exactly the client size needs no scaling, so a copy would save nothing. The
    // steady Graphics stays in use on this and the other early returns.
    if (int(picture->GetWidth()) == client.right && int(picture->GetHeight()) == client.bottom) return;
    // Stretched onto transparency here and copied over the opaque black later: the same
    // pixels as stretching it over the black each frame.
    auto stretched = std::make_unique<kvgdi::Bitmap>(client.right, client.bottom);
    if (stretched->GetLastStatus() != kvgdi::Ok) return;
    kvgdi::Graphics(stretched.get()).DrawImage(picture, kvgdi::Rect(0, 0, client.right, client.bottom));
    m_steadyBackground = std::move(stretched);
    m_steadyBackgroundSource = picture;
}

void CListBase::EndSteadyPainting() {
    m_steadyGraphics.reset();
    m_steadyBackground.reset();
    m_steadyBackgroundSource = nullptr;
}

// Gathers any number of redraws into one pending present. The flag is set only if the post
// succeeded, so after a failure the next call tries again.
void CListBase::PostPresent() {
    if (m_presentPosted || GetSafeHwnd() == nullptr) return;
    m_presentPosted = PostMessage(uikit::GetKitProfile().messages.layeredRedraw) != FALSE;
}

// Redraws part of the page, or all of it for a null rectangle. A page that is not layered only
// invalidates, and erasing and painting follow later. A layered one paints its image at once, has
// the controls draw over it and then posts the present.
int CListBase::RedrawRect(const RECT* rect) {
    const HWND self = GetSafeHwnd();
    if (m_layered != 1) {
        InvalidateRect(rect, TRUE);
        return 1;
    }
    PaintImage(rect);
    const UINT layeredRedraw = uikit::GetKitProfile().messages.layeredRedraw;
    for (HWND child = ::GetWindow(self, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if ((::GetWindowLong(child, GWL_STYLE) & LONG(WS_VISIBLE)) == 0) continue;
        if (rect != nullptr) {
            RECT area{};
            ::GetWindowRect(child, &area);
            ScreenToClient(&area);
            RECT overlap{};
            // A control that merely touches the rectangle's edge has no overlap and is left alone.
            if (!IntersectRect(&overlap, &area, rect)) continue;
        }
        ::SendMessage(child, layeredRedraw, 0, 0);
    }
    PostPresent();
    return 1;
}

void CListBase::RepaintArea(const RECT& rect) { RedrawRect(&rect); }

// Unlike RedrawRect, this sends the message to hidden children as well; PaintIntoParentImage does
// its own visibility test.
LRESULT CListBase::OnRedrawAll() {
    const HWND self = GetSafeHwnd();
    PaintImage(nullptr);
    const UINT layeredRedraw = uikit::GetKitProfile().messages.layeredRedraw;
    for (HWND child = ::GetWindow(self, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessage(child, layeredRedraw, 0, 0);
    }
    PostPresent();
    return 0;
}

// Answers a control that is about to draw. The record is both input and output, so the message
// must be sent, not posted. With the page at screen position (300, 200), a control from (340, 260)
// to (440, 300) comes back as (40, 60) to (140, 100). The DC stays null when there is no image,
// which tells the control not to draw.
LRESULT CListBase::OnPaintChildBackground(WPARAM wParam) {
    auto* record = reinterpret_cast<PaintParentBackgroundRecord*>(wParam);
    if (record == nullptr) return -1;
    ScreenToClient(&record->rect);
    record->dc = nullptr;
    if (m_memory.IsValid()) {
        PaintImage(&record->rect);
        record->dc = m_memory.GetDC();
    }
    return 0;
}

LRESULT CListBase::OnLayeredRedraw() {
    // Cleared before presenting, so drawing done from here on can post another present. To a page
    // this message means "present"; the skinned buttons take the same number as "draw yourself".
    m_presentPosted = false;
    if (m_memory.IsValid()) PresentImage();
    return 0;
}

void CListBase::PresentImage() {
    // A page that is not layered refuses the update; it shows its image through its paint.
    RECT window{};
    GetWindowRect(&window);
    const POINT position{window.left, window.top};
    const SIZE size{window.right - window.left, window.bottom - window.top};
    const POINT origin{0, 0};
    ::UpdateLayeredWindow(GetSafeHwnd(), nullptr, &position, &size, m_memory.GetDC(), &origin, m_colorKey, &m_blend,
                          ULW_ALPHA);
}

// The background goes into the memory image, not onto the given DC; TRUE keeps the system from
// erasing the screen, which would flicker.
BOOL CListBase::OnEraseBkgnd(HDC /*dc*/) {
    if (m_layered != 1 && m_memory.IsValid()) {
        kvgdi::Graphics graphics(m_memory.GetDC());
        DrawBackground(&graphics);
    }
    return TRUE;
}

void CListBase::OnPaint() {
    PAINTSTRUCT paint{};
    ::BeginPaint(GetSafeHwnd(), &paint);
    // A layered page's picture reaches the screen through its layered updates only.
    if (m_layered != 1 && m_memory.IsValid()) {
        {
            kvgdi::Graphics graphics(m_memory.GetDC());
            DrawContent(&graphics);
        }
        if (QPainter* painter = kvwin::CurrentPaintPainter(GetSafeHwnd())) {
            painter->save();
            // Source mode replaces the pixels, alpha included, instead of blending the page with
            // what was there.
            painter->setCompositionMode(QPainter::CompositionMode_Source);
            painter->drawImage(0, 0, *m_memory.GetImage());
            painter->restore();
        }
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

LRESULT CListBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message numbers come from the profile at run time, so they cannot be case labels.
    const uikit::KitMessages& messages = uikit::GetKitProfile().messages;
    if (message == messages.redrawAll) return OnRedrawAll();
    if (message == messages.layeredRedraw) return OnLayeredRedraw();
    if (message == messages.paintParentBackground) return OnPaintChildBackground(wParam);
    return CKarvoFoundationDlg::WindowProc(message, wParam, lParam);
}
