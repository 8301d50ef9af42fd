// Pages' painting: the background, the memory image and the protocol with the controls
// that draw themselves into it.
#include <QPainter>

#include "kvgdi/graphics.h"
#include "kvwin/paint.h"
#include "kvwin/queue.h"
#include "kvwin/gdi_bridge.h"
#include "kvwin/rect.h"
#include "kvwin/window_api.h"
#include "uikit/image_res_manager.h"
#include "uikit/layered_child.h"
#include "uikit/list_base.h"

int CListBase::DrawBackground(kvgdi::Graphics* graphics) {
    graphics->Clear(kvgdi::Color(0xFF000000));
    RECT client{};
    GetClientRect(&client);
    if (kvgdi::Bitmap* picture = m_records.background.picture) {
        if (m_records.background.stretch != 0) {
            graphics->DrawImage(picture, kvgdi::Rect(0, 0, client.right, client.bottom));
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

void CListBase::PaintImage(const RECT* clip) {
    if (!m_memory.IsValid()) return;
    kvgdi::Graphics graphics(m_memory.GetDC());
    if (clip != nullptr) graphics.SetClip(kvgdi::Rect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top));
    DrawBackground(&graphics);
    DrawContent(&graphics);
}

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
            if (!IntersectRect(&overlap, &area, rect)) continue;
        }
        ::SendMessage(child, layeredRedraw, 0, 0);
    }
    if (self != nullptr) PostMessage(layeredRedraw);
    return 1;
}

void CListBase::RepaintArea(const RECT& rect) { RedrawRect(&rect); }

LRESULT CListBase::OnRedrawAll() {
    const HWND self = GetSafeHwnd();
    PaintImage(nullptr);
    const UINT layeredRedraw = uikit::GetKitProfile().messages.layeredRedraw;
    for (HWND child = ::GetWindow(self, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessage(child, layeredRedraw, 0, 0);
    }
    PostMessage(layeredRedraw);
    return 0;
}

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
    if (m_layered == 1 && m_memory.IsValid()) PresentImage();
    return 0;
}

void CListBase::PresentImage() {
    // The window layer has no per-pixel-alpha windows yet: the page shows its image through
    // its own paint, opaque (the image starts from opaque black, so only pictures with
    // transparent parts look different).
    Invalidate(FALSE);
}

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
    if (m_memory.IsValid()) {
        if (m_layered != 1) {
            kvgdi::Graphics graphics(m_memory.GetDC());
            DrawContent(&graphics);
        }
        if (QPainter* painter = kvwin::CurrentPaintPainter(GetSafeHwnd())) {
            painter->save();
            painter->setCompositionMode(QPainter::CompositionMode_Source);
            painter->drawImage(0, 0, *m_memory.GetImage());
            painter->restore();
        }
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

LRESULT CListBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const uikit::KitMessages& messages = uikit::GetKitProfile().messages;
    if (message == messages.redrawAll) return OnRedrawAll();
    if (message == messages.layeredRedraw) return OnLayeredRedraw();
    if (message == messages.paintParentBackground) return OnPaintChildBackground(wParam);
    return CKarvoFoundationDlg::WindowProc(message, wParam, lParam);
}
