// The photo album maker's drawing: the cells of the shown page (icons or the pictures
// themselves, decoded once per page at the cell's size), the chosen list and the page
// numbers.
#include <cwchar>

#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "picture_browser.h"
#include "recording/picture_record_dialog.h"
#include "uikit/kit_context.h"

namespace {

// The sizes follow from the 56x68 cell: 56 less an inset of 5 on both sides is 46, and 5 + 37 = 42
// is where the label begins, leaving it 26 pixels of height.
constexpr int kIconWidth = 46;
constexpr int kIconHeight = 37;
constexpr int kIconInset = 5;
constexpr int kLabelTop = 42;
constexpr int kMarkSize = 18;
constexpr float kLabelFontPixels = 10.0f;
constexpr float kListFontPixels = 9.375f;
constexpr float kPageFontPixels = 17.0f;
const RECT kGridPageNumbers{253, 269, 395, 303};
const RECT kListPageNumbers{433, 269, 600, 303};

// RECT holds edges while RectF holds a size: {253, 269, 395, 303} becomes 142 wide and 34 high at
// (253, 269).
kvgdi::RectF AsRectF(const RECT& r) {
    return kvgdi::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                        static_cast<float>(r.bottom - r.top));
}

// Scales the whole picture to the area without keeping its proportions. A null picture draws
// nothing, which callers count on for thumbnails that couldn't be decoded.
void DrawStretched(kvgdi::Graphics& graphics, kvgdi::Bitmap* picture, const kvgdi::RectF& area) {
    if (picture == nullptr) return;
    graphics.DrawImage(picture, area, 0.0f, 0.0f, static_cast<float>(picture->GetWidth()),
                       static_cast<float>(picture->GetHeight()), kvgdi::UnitPixel);
}

kvgdi::Font MakerFont(float pixels) {
    return kvgdi::Font(uikit::GetApplicationFontName().c_str(), pixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
}

}  // namespace

// The returned pointer belongs to m_thumbnails and holds only until the page or place changes, so
// it must not be kept beyond the drawing. It is null when the file can't be decoded.
kvgdi::Bitmap* CPictureRecordDlg::Thumbnail(const std::wstring& path) {
    // Decoded once while its page shows, at the cell's size, under the photo caps.
    if (m_thumbnailPage != m_browser->Page()) {
        m_thumbnails.clear();
        m_thumbnailPage = m_browser->Page();
    }
    auto found = m_thumbnails.find(path);
    if (found == m_thumbnails.end()) {
        // The callback ignores the picture's own size and asks for exactly the icon area, so tall
        // and wide pictures alike are squeezed into 46x37.
        auto picture = kvgdi::Bitmap::FromFileAtSize(path.c_str(), kvgdi::PictureLimits{},
                                                     [](kvgdi::Size) { return kvgdi::Size(kIconWidth, kIconHeight); });
        // The failure is stored as null under the path, so a broken file is tried once per page
        // and not again at each redraw.
        if (picture->GetLastStatus() != kvgdi::Ok) picture.reset();
        found = m_thumbnails.emplace(path, std::move(picture)).first;
    }
    return found->second.get();
}

void CPictureRecordDlg::DrawContent(kvgdi::Graphics* graphics) {
    // May be called with no graphics or before the browser exists; both simply draw nothing.
    if (graphics == nullptr || !m_browser) return;
    DrawCells(*graphics);
    DrawList(*graphics);
    DrawPageNumbers(*graphics);
}

void CPictureRecordDlg::DrawCells(kvgdi::Graphics& graphics) {
    const kvgdi::Font font = MakerFont(kLabelFontPixels);
    kvgdi::StringFormat format(kvgdi::StringFormatFlagsLineLimit);
    format.SetAlignment(kvgdi::StringAlignmentCenter);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
    // Turns a cell of the page into an index of the whole listing: cell 4 on page 3 is entry 20 +
    // 4 = 24. EntriesOnPage bounds the loop, so a short last page doesn't read past the end.
    const int first = (m_browser->Page() - 1) * recording::PictureBrowser::kCellsPerPage;
    for (int cell = 0; cell < m_browser->EntriesOnPage(); ++cell) {
        const recording::BrowserEntry& entry = m_browser->Entries()[static_cast<size_t>(first + cell)];
        const RECT rect = CellRect(cell);
        // m_focus is shared by the grid and the list, so the other two fields must also say that
        // the grid has the focus; otherwise row 2 of the list would light up cell 2 as well.
        const bool focused = !m_listFocus && m_buttonRow == 0 && m_focus == cell;
        // Drawn before the icon and label, which have to lie on top of it.
        if (focused) DrawStretched(graphics, m_pictures[L"SelectBK"], AsRectF(rect));
        kvgdi::Bitmap* icon = nullptr;
        switch (entry.kind) {
            case recording::BrowserEntryKind::Computer: icon = m_pictures[L"Computer"]; break;
            case recording::BrowserEntryKind::Back: icon = m_pictures[L"Back"]; break;
            case recording::BrowserEntryKind::Disk: icon = m_pictures[L"Disk"]; break;
            case recording::BrowserEntryKind::Folder: icon = m_pictures[L"Documents"]; break;
            case recording::BrowserEntryKind::Picture: icon = Thumbnail(entry.path); break;
        }
        const kvgdi::RectF iconArea(static_cast<float>(rect.left + kIconInset), static_cast<float>(rect.top + kIconInset),
                                    kIconWidth, kIconHeight);
        DrawStretched(graphics, icon, iconArea);
        const kvgdi::RectF labelArea(static_cast<float>(rect.left + kIconInset), static_cast<float>(rect.top + kLabelTop),
                                     kIconWidth, static_cast<float>(rect.bottom - rect.top - kLabelTop));
        graphics.DrawString(entry.name.c_str(), -1, &font, labelArea, &format, focused ? &m_highlight : &m_white);
        if (entry.kind == recording::BrowserEntryKind::Picture) {
            // The mark starts 38 pixels below the cell's top and so overlaps the foot of the
            // thumbnail, which ends at 42. It is drawn last to stay visible, ticked or not, on
            // picture cells only.
            const kvgdi::RectF mark(static_cast<float>(rect.left + 3), static_cast<float>(rect.bottom - 30), kMarkSize, kMarkSize);
            DrawStretched(graphics, m_pictures[entry.chosen ? L"OK" : L"NoCheck"], mark);
        }
    }
}

void CPictureRecordDlg::DrawList(kvgdi::Graphics& graphics) {
    const kvgdi::Font font = MakerFont(kListFontPixels);
    kvgdi::StringFormat format(kvgdi::StringFormatFlagsLineLimit);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
    // With nothing chosen the list page is 0 and this becomes -8, but RowsOnListPage is then 0 and
    // the index goes unused.
    const int first = (m_browser->ListPage() - 1) * recording::PictureBrowser::kRowsPerListPage;
    for (int row = 0; row < m_browser->RowsOnListPage(); ++row) {
        const RECT rect = ListRowRect(row);
        // The highlight is 5 pixels narrower than the row at each side and goes beneath the text.
        if (m_listFocus && m_buttonRow == 0 && m_focus == row)
            DrawStretched(graphics, m_pictures[L"SongList\\SelectItem_BK"],
                          kvgdi::RectF(static_cast<float>(rect.left + 5), static_cast<float>(rect.top),
                                       static_cast<float>(rect.right - rect.left - 10), static_cast<float>(rect.bottom - rect.top)));
        const std::wstring& path = m_browser->Chosen()[static_cast<size_t>(first + row)];
        const size_t slash = path.find_last_of(L"/\\");
        wchar_t number[16];
        // Numbers run through the whole list, not the page: row 0 of page 2 shows 8 + 0 + 1 = 9.
        // It is the same number ComposedPicturePath puts into the file name. Padding to three
        // characters on the right keeps the dots in line up to 999.
        std::swprintf(number, 16, L"%-3d.", first + row + 1);
        const std::wstring text = number + path.substr(slash == std::wstring::npos ? 0 : slash + 1);
        // The text starts 15 pixels in and has 3 pixels free above and below, so 14 of the row's
        // 20 are left for it.
        const kvgdi::RectF area(static_cast<float>(rect.left + 15), static_cast<float>(rect.top + 3),
                                static_cast<float>(rect.right - rect.left - 15), static_cast<float>(rect.bottom - rect.top - 6));
        graphics.DrawString(text.c_str(), -1, &font, area, &format, &m_white);
    }
}

// Both numbers are set against the right edge of their areas, so they grow to the left as digits
// are added. The grid shows at least "1/1", while an empty list shows "0/0".
void CPictureRecordDlg::DrawPageNumbers(kvgdi::Graphics& graphics) {
    const kvgdi::Font font = MakerFont(kPageFontPixels);
    kvgdi::StringFormat format;
    format.SetAlignment(kvgdi::StringAlignmentFar);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    wchar_t text[32];
    std::swprintf(text, 32, L"%d/%d", m_browser->Page(), m_browser->PageCount());
    graphics.DrawString(text, -1, &font, AsRectF(kGridPageNumbers), &format, &m_white);
    std::swprintf(text, 32, L"%d/%d", m_browser->ListPage(), m_browser->ListPageCount());
    graphics.DrawString(text, -1, &font, AsRectF(kListPageNumbers), &format, &m_white);
}
