/*
 * Draws a pop-up list of text rows, highlights the row under the pointer and, on a click, posts
 * that row to the parent window and hides itself. Items come in through SetItemText or
 * UM_LIST_ADD_ITEM and are stored in a map by row, with a count beside it. OnInitDialog sizes the
 * window from the count, so items should be added before the window is created.
 */
#include "lobbykit/my_list_dlg.h"

#include "kvgdi/graphics.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobbykit/lobby_kit.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"

namespace {

constexpr float kItemFontPixels = 11.0f;
constexpr unsigned kItemTextColor = 0xFE004747;
constexpr int kTextIndent = 5;

}  // namespace

CMyListDlg::CMyListDlg(const std::wstring& windowName, kvwin::Wnd* parent)
    : CLobbyPage(IDD_MY_LIST, windowName, parent),
      m_font(std::make_unique<kvgdi::Font>(uikit::GetApplicationFontName().c_str(), kItemFontPixels,
                                           kvgdi::FontStyleRegular, kvgdi::UnitPixel)),
      m_textBrush(kvgdi::Color(kItemTextColor)) {}

void CMyListDlg::SetItemText(int index, const std::wstring& text) {
    // Give each index once, counting up from 0: the count, not the map's keys, decides the height
    // and which rows are drawn.
    m_items[index] = text;
    ++m_itemCount;
}

// A row without an entry reads as empty text.
std::wstring CMyListDlg::GetItemText(int index) const {
    const auto found = m_items.find(index);
    return found != m_items.end() ? found->second : std::wstring();
}

void CMyListDlg::RemoveAll() {
    m_items.clear();
    m_itemCount = 0;
}

BOOL CMyListDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    MoveWindow(0, 0, m_width, m_itemCount * kRowHeight, TRUE);
    return TRUE;
}

void CMyListDlg::LoadImages() { m_rowImage = CImageResManager::GetInstance()->GetImage(kRowImage); }

void CMyListDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    // The highlight is drawn first so that the text lies on top of it.
    if (m_rowImage != nullptr) {
        graphics->DrawImage(m_rowImage, kvgdi::Rect(0, m_hoveredRow * kRowHeight, m_width, kRowHeight));
    }
    for (int index = 0; index < m_itemCount; ++index) {
        const std::wstring text = GetItemText(index);
        graphics->DrawString(text.c_str(), -1, m_font.get(),
                             kvgdi::RectF(kvgdi::REAL(kTextIndent), kvgdi::REAL(index * kRowHeight), kvgdi::REAL(m_width),
                                          kvgdi::REAL(kRowHeight)),
                             &m_format, &m_textBrush);
    }
}

void CMyListDlg::OnMouseMove(UINT flags, POINT point) {
    if (m_itemCount > 0) {
        RECT client{};
        GetClientRect(&client);
        // Bands come from the actual client height, not from kRowHeight. With 103 pixels and 5
        // items a band is 20 pixels, so y = 45 is row 2, while y = 101 gives 5, which is no row
        // and leaves the hover unchanged.
        const int rowHeight = client.bottom / m_itemCount;
        // A list squeezed below a pixel a row has no bands to hover.
        if (rowHeight > 0 && point.y >= 0 && point.y / rowHeight < m_itemCount) {
            m_hoveredRow = point.y / rowHeight;
            RedrawRect(nullptr);
        }
    }
    CLobbyPage::OnMouseMove(flags, point);
}

void CMyListDlg::OnLButtonDown(UINT flags, POINT point) {
    // The selection is the row last hovered; the click's own position is not used.
    m_selectedRow = m_hoveredRow;
    if (const HWND parent = ::GetParent(GetSafeHwnd())) {
        ::PostMessage(parent, lobbykit::UM_LIST_SELECTED, WPARAM(m_ownerId), LPARAM(m_selectedRow));
    }
    HidePage();
    CLobbyPage::OnLButtonDown(flags, point);
}

LRESULT CMyListDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == lobbykit::UM_LIST_ADD_ITEM) {
        // The text is copied into the map during this call, so the sender's buffer has to stay
        // valid until the message has been handled.
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        if (text != nullptr) SetItemText(int(wParam), text);
        return 0;
    }
    return CLobbyPage::WindowProc(message, wParam, lParam);
}
