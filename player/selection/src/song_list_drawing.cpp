// The song list's drawing: the page number, the rows in two columns of six, and the
// window of the slide image while a page change slides.
#include <string>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "selection/song_list_page.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"

namespace selection {

namespace {

constexpr int kSongNumberWidth = 80;
// Smaller than the number's width, so the name box begins 20 pixels inside the number box; the
// number is centred and normally leaves that space free.
constexpr int kNameIndent = 60;
constexpr int kSingerIndent = 30;
constexpr const wchar_t* kSelectedRowImage = L"SongList\\SelectItem_BK";

kvgdi::Font ListFont() {
    return kvgdi::Font(uikit::GetApplicationFontName().c_str(), kListFontPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
}

// Line limit shows whole lines only, and text too long for its box ends in an ellipsis at a word
// boundary. Centring is for the number column.
kvgdi::StringFormat RowFormat(bool centred) {
    kvgdi::StringFormat format(kvgdi::StringFormatFlagsLineLimit);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
    if (centred) format.SetAlignment(kvgdi::StringAlignmentCenter);
    return format;
}

// Measures from a point, with no layout box or format, so the result is the untrimmed width and
// can be compared with a column's width.
float WidthOf(kvgdi::Graphics* graphics, const std::wstring& text, const kvgdi::Font& font) {
    kvgdi::RectF box;
    graphics->MeasureString(text.c_str(), int(text.size()), &font, kvgdi::PointF(0, 0), &box);
    return box.Width;
}

}  // namespace

void CSongListPage::DrawContent(kvgdi::Graphics* graphics) {
    DrawPageTitle(graphics, *this);
    DrawPageNumber(graphics);
    // During a slide the prepared image stands in for the rows, so DrawRows is not called and the
    // row rectangles stay as last drawn.
    if (m_sliding && m_slideImage != nullptr) {
        const int width = m_listRect.right - m_listRect.left;
        const int height = m_listRect.bottom - m_listRect.top;
        graphics->DrawImage(m_slideImage.get(), m_listRect.left, m_listRect.top, 0, m_slideOffset, width, height,
                            kvgdi::UnitPixel);
        return;
    }
    if (m_listShown) DrawRows(graphics, PageOfRows());
}

void CSongListPage::DrawPageNumber(kvgdi::Graphics* graphics) {
    // Leaves before making a font and brush when the repaint does not touch the number.
    if (!ClipMeets(graphics, kPageNumberRect)) return;
    const std::wstring text = std::to_wstring(m_currentPage) + L"/" + std::to_wstring(m_pageCount);
    const kvgdi::Font font = ListFont();
    kvgdi::StringFormat format;
    // Far alignment puts the text against the right edge, so the number grows to the left as
    // digits are added.
    format.SetAlignment(kvgdi::StringAlignmentFar);
    const kvgdi::SolidBrush brush{kvgdi::Color(m_nameColour)};
    const RECT& r = kPageNumberRect;
    graphics->DrawString(text.c_str(), int(text.size()), &font,
                         kvgdi::RectF(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)),
                         &format, &brush);
}

// Draws one page of rows and also records each row's rectangle, tip text and overflow in
// m_rowItems. The mouse handlers work from these records, so a change to the layout here moves the
// clickable areas with it.
void CSongListPage::DrawRows(kvgdi::Graphics* graphics, int page) {
    const std::vector<SongRecord>& rows = m_cache.Rows(page - 1);
    const kvgdi::Font font = ListFont();
    const kvgdi::StringFormat left = RowFormat(false);
    const kvgdi::StringFormat centred = RowFormat(true);
    const kvgdi::SolidBrush name{kvgdi::Color(m_nameColour)};
    const kvgdi::SolidBrush singer{kvgdi::Color(m_singerColour)};
    const kvgdi::SolidBrush selectedName{kvgdi::Color(m_selectedNameColour)};
    const kvgdi::SolidBrush selectedSinger{kvgdi::Color(m_selectedSingerColour)};
    kvgdi::Bitmap* selectedBackground = CImageResManager::GetInstance()->GetImage(kSelectedRowImage);
    int drawn = 0;
    for (int i = 0; i < kRowsPerPage && i < int(rows.size()); ++i, ++drawn) {
        const SongRecord& row = rows[std::size_t(i)];
        // Rows fill from left to right, then down: index 3 is in the right column, offset by half
        // the list width, on the second line.
        const int offset = i % 2 == 0 ? 0 : m_listWidth / 2;
        const int top = m_y0 + (i / 2) * m_rowHeight;
        SongRowItem& item = m_rowItems[i];
        // The rectangle ends 5 pixels short of the half width, which leaves a gap between the
        // columns where the pointer hits no row.
        item.rect = RECT{m_x0 + offset, top, m_x0 + offset + m_listWidth / 2 - 5, top + m_rowHeight};
        item.toolTip = row.m_strSongName + L"  " + row.m_strSingerName;
        // Numbering continues over the pages: with 12 rows a page, index 4 on page 3 is number 29.
        const std::wstring number = std::to_wstring((page - 1) * kRowsPerPage + i + 1);
        const kvgdi::RectF numberBox(float(m_x0 + offset), float(top), float(kSongNumberWidth), float(m_rowHeight));
        // With a name column of 300 the box is 220 wide and starts at 60, so it ends at 280, clear
        // of the column's end.
        const kvgdi::RectF nameBox(float(m_x0 + offset + kNameIndent), float(top), float(m_nameWidth - kSongNumberWidth),
                                   float(m_rowHeight));
        const kvgdi::RectF singerBox(float(offset + m_singerLeft + kSingerIndent), float(top), float(m_singerWidth),
                                     float(m_rowHeight));
        const bool selected = item.selected != 0;
        if (selected) {
            // Measuring text is limited to the selected row; other rows keep their earlier value.
            // The flag says that the name or the singer is cut, which is when OnMouseMove offers
            // the full text as a tip.
            item.overflow = (float(m_nameWidth - kSongNumberWidth) < WidthOf(graphics, row.m_strSongName, font) ||
                             float(m_singerWidth) < WidthOf(graphics, row.m_strSingerName, font))
                                ? 1
                                : 0;
            // Without the picture the row still shows its selection through the text colours.
            if (selectedBackground != nullptr) {
                graphics->DrawImage(selectedBackground, kvgdi::Rect(item.rect.left, item.rect.top,
                                                                    item.rect.right - item.rect.left, m_rowHeight));
            }
        }
        const kvgdi::SolidBrush& nameBrush = selected ? selectedName : name;
        graphics->DrawString(number.c_str(), int(number.size()), &font, numberBox, &centred, &nameBrush);
        graphics->DrawString(row.m_strSongName.c_str(), int(row.m_strSongName.size()), &font, nameBox, &left, &nameBrush);
        graphics->DrawString(row.m_strSingerName.c_str(), int(row.m_strSingerName.size()), &font, singerBox, &left,
                             selected ? &selectedSinger : &singer);
    }
    // Bounds the pointer search in OnMouseMove. After a page of 12 and then one of 5, records 5 to
    // 11 remain in the map but are no longer looked at.
    m_rowsDrawn = drawn;
}

}  // namespace selection
