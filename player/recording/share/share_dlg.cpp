/*
 * Runs the share dialog, in which the user ticks services and opens their share pages.
 * OnInitDialog takes pictures from the image store and positions from the dialog's definition
 * elements; DrawContent paints from these, and mouse clicks flip the ticks. The open button hands
 * ticks, title and album to ShareAddresses and passes each resulting address to m_open. m_sites,
 * m_clickRects and m_ticked share the index of ShareSites. SetShareInfo has to run before that
 * button is clicked, as Share reads the title and album it stored.
 */
#include "recording/share_dialog.h"

#include "karvo/text_codec.h"
#include "kvgdi/graphics.h"
#include "kvwin/cursor.h"
#include "kvwin/message_map.h"
#include "kvwin/rect.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "player/system_config.h"
#include "share_addresses.h"
#include "uikit/image_res_manager.h"

namespace {

constexpr int kShareOpenButton = 201;
constexpr int kShareCloseButton = 101;
constexpr int kShareCancelButton = 202;
constexpr size_t kShareRecordingPageAddress = 12;   // the thirteenth of the lobby's addresses

// Also clears the element's shown flag. The corners become position and size: left 10, right 110
// gives X 10, Width 100. A missing element gives an empty rectangle.
kvgdi::RectF RectOfElement(CKarvoFoundationDlg& dialog, int resId) {
    UIStringDef* element = dialog.FindString(resId);
    if (element == nullptr) return {};
    element->shown = 0;
    const RECT& r = element->rect;
    return kvgdi::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                        static_cast<float>(r.bottom - r.top));
}

}  // namespace

CShareDlg::CShareDlg() : CListBase(IDD, L"CShareDlg", nullptr) {
    m_layered = 1;
    m_open = [](const std::wstring& address) { return kvwin::OpenWebAddress(address.c_str()); };
}

void CShareDlg::SetShareInfo(const std::wstring& title, int albumId) {
    m_title = title;
    m_albumId = albumId;
}

BOOL CShareDlg::OnInitDialog() {
    CListBase::OnInitDialog();
    CenterWindow(kvwin::Wnd::FromHandle(kvwin::GetMainWindow()));
    SetAutoHide(0, m_idleTimeoutMs);
    const CImageResManager* store = CImageResManager::GetInstance();
    // DrawContent relies on this order: index 0 is the ticked picture, 1 the unticked one.
    m_ticks[0] = store->GetImage(L"RememberY");
    m_ticks[1] = store->GetImage(L"RememberN");
    for (int site = 0; site < kSiteCount; ++site) {
        const recording::ShareSite& info = recording::ShareSites()[static_cast<size_t>(site)];
        SiteLook& look = m_sites[static_cast<size_t>(site)];
        look.logo = store->GetImage(info.logoPicture);
        look.logoRect = RectOfElement(*this, info.logoElement);
        look.markRect = RectOfElement(*this, info.markElement);
        const float pictureWidth = look.logo != nullptr ? static_cast<float>(look.logo->GetWidth()) : 0.0f;
        // The left edge comes from the mark, top and bottom from the logo, so a mark has to stand
        // left of its logo in the same row to be clickable as a whole.
        m_clickRects[static_cast<size_t>(site)] = {
            static_cast<LONG>(look.markRect.X), static_cast<LONG>(look.logoRect.Y),
            static_cast<LONG>(look.logoRect.X + look.logoRect.Width + look.markRect.Width + pictureWidth),
            static_cast<LONG>(look.logoRect.Y + look.logoRect.Height)};
    }
    return TRUE;
}

LRESULT CShareDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    static const kvwin::MessageEntry<CShareDlg> kMessages[] = {
        {WM_LBUTTONDOWN, &CShareDlg::OnLButtonDownMessage},
        {WM_MOUSEMOVE, &CShareDlg::OnMouseMoveMessage},
    };
    return kvwin::RouteMessage<CListBase>(this, kMessages, message, wParam, lParam);
}

LRESULT CShareDlg::OnLButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    bool toggled = false;
    for (int site = 0; site < kSiteCount; ++site) {
        // The loop goes on after a hit, and the redraw waits until the flips are done. PtInRect
        // leaves out the right and bottom edges.
        if (!::PtInRect(&m_clickRects[static_cast<size_t>(site)], point)) continue;
        m_ticked[static_cast<size_t>(site)] = !m_ticked[static_cast<size_t>(site)];
        toggled = true;
    }
    if (toggled) RedrawRect(nullptr);
    // The base class is named explicitly: the dialog's own WindowProc would route the message
    // straight back here.
    return CListBase::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
}

LRESULT CShareDlg::OnMouseMoveMessage(WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    bool over = false;
    for (const RECT& rect : m_clickRects) over = over || ::PtInRect(&rect, point);
    ::SetCursor(::LoadCursor(nullptr, over ? IDC_HAND : IDC_ARROW));
    return CListBase::WindowProc(WM_MOUSEMOVE, wParam, lParam);
}

// The three buttons end the dialog with IDOK, so the result does not tell a caller whether
// anything was shared.
void CShareDlg::OnButtonClick(int id) {
    if (id != kShareOpenButton && id != kShareCloseButton && id != kShareCancelButton) return;
    if (id == kShareOpenButton) Share();
    EndDialog(IDOK);
}

void CShareDlg::Share() {
    recording::ShareRequest request;
    request.hosts = recording::ReadShareHosts(karvo::WideToUtf8(SystemConfigFilePath()));
    // Without an app the page base stays empty, ShareAddresses returns nothing, and the dialog
    // closes without opening a page.
    if (const CKarvonaPlayerApp* app = GetPlayerApp()) {
        request.pageBase = app->m_serviceAddresses[kShareRecordingPageAddress];
        request.userId = app->m_strUserID;
    }
    request.albumId = m_albumId;
    request.title = m_title;
    request.ticked = m_ticked;
    for (const std::wstring& address : recording::ShareAddresses(request)) m_open(address);
}

void CShareDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    // Logos are painted before the marks, so a mark stays on top where the two overlap. Each
    // picture is stretched from its full size to its element's rectangle.
    for (const SiteLook& look : m_sites) {
        if (look.logo != nullptr)
            graphics->DrawImage(look.logo, look.logoRect, 0.0f, 0.0f, static_cast<float>(look.logo->GetWidth()),
                                static_cast<float>(look.logo->GetHeight()), kvgdi::UnitPixel);
    }
    for (int site = 0; site < kSiteCount; ++site) {
        kvgdi::Bitmap* mark = m_ticks[m_ticked[static_cast<size_t>(site)] ? 0 : 1];
        if (mark == nullptr) continue;
        const kvgdi::RectF& rect = m_sites[static_cast<size_t>(site)].markRect;
        graphics->DrawImage(mark, rect, 0.0f, 0.0f, static_cast<float>(mark->GetWidth()),
                            static_cast<float>(mark->GetHeight()), kvgdi::UnitPixel);
    }
}
