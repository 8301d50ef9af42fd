// The album page's drawing: the page number, the two tabs, and the rows of either list.
#include <cmath>
#include <cstdio>

#include "kvgdi/graphics.h"
#include "selection/album/album_rows.h"
#include "selection/album/album_uploads.h"
#include "selection/album/my_album_dlg.h"
#include "uikit/image_res_manager.h"

namespace {

constexpr const wchar_t* kAlbumFocusPicture = L"MyAlbumDlg\\SelectItem_BK";
constexpr const wchar_t* kTrackPicture = L"CRecordMixDlg\\IamgeProssBK";
constexpr const wchar_t* kFillPicture = L"CRecordMixDlg\\IamgePross";
constexpr float kKitScale = 0.625f;
// The upload's progress bar in a row: the mix progress pictures stretched to this size.
constexpr float kTrackWidth = 80.0f;
constexpr float kTrackHeight = 10.0f;

kvgdi::Bitmap* AlbumPicture(const wchar_t* name) { return CImageResManager::GetInstance()->GetImage(name); }

// Draws a row button's picture stretched into its span at the row's button top.
void DrawRowButton(kvgdi::Graphics& graphics, const wchar_t* name, const selection::RowButtonSpan& span,
                   int top) {
    if (kvgdi::Bitmap* picture = AlbumPicture(name))
        graphics.DrawImage(picture, span.x, top + span.yOffset, span.width, span.height);
}

// Rows of buttons are spaced by the picture's own height, not by m_rowHeight: a picture 48 high
// with extra 1.5 puts row 2 at 2 * 0.625 * 49.5 = 61.875, rounded to 62 below listTop. Without a
// picture the height is 0, but DrawRowButton then draws nothing.
int ButtonTop(int listTop, int row, const wchar_t* picture, float extra) {
    kvgdi::Bitmap* image = AlbumPicture(picture);
    const float height = image != nullptr ? float(image->GetHeight()) : 0.0f;
    return listTop + int(std::lround(row * kKitScale * (height + extra)));
}

}  // namespace

void CMyAlbumDlg14::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    DrawPageNumber(*graphics);
    DrawTabs(*graphics);
    if (m_mode == kModeTasks) DrawTaskRows(*graphics);
    else DrawAlbumRows(*graphics);
}

void CMyAlbumDlg14::DrawPageNumber(kvgdi::Graphics& graphics) {
    // The same limit as in UpdatePageButtons, so the number shows just when the paging buttons do.
    if (m_pageCount <= 1) return;
    wchar_t text[32];
    std::swprintf(text, 32, L"%d/%d", m_page, m_pageCount);
    const RECT& r = m_pageNumberRect;
    kvgdi::StringFormat near;
    near.SetAlignment(kvgdi::StringAlignmentNear);
    graphics.DrawString(text, -1, m_normalFont.get(),
                        kvgdi::RectF(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)),
                        &near, &m_normalBrush);
}

void CMyAlbumDlg14::DrawTabs(kvgdi::Graphics& graphics) {
    const bool albums = m_mode == kModeAlbums;
    // The same rects serve the click test in OnLButtonDown, so a picture and its active area move
    // together.
    const RECT tabs[2] = {UploadingTab(), UploadedTab()};
    // The over picture marks the tab of the current mode; it does not follow the pointer.
    const wchar_t* pictures[2] = {albums ? L"RecordAlbum\\14uploading_up" : L"RecordAlbum\\14uploading_over",
                                  albums ? L"RecordAlbum\\14uploaded_over" : L"RecordAlbum\\14uploaded_up"};
    for (int i = 0; i < 2; ++i)
        if (kvgdi::Bitmap* picture = AlbumPicture(pictures[i]))
            graphics.DrawImage(picture, tabs[i].left, tabs[i].top, tabs[i].right - tabs[i].left,
                               tabs[i].bottom - tabs[i].top);
}

// Paints one row's highlight, name and time, and also records what OnMouseMove needs: the rect for
// the hit test and the text for the tip. Rows must pass through here before the pointer can find
// them.
void CMyAlbumDlg14::DrawRowTexts(kvgdi::Graphics& graphics, int row, const std::wstring& name, const std::wstring& time,
                                 int timeLeft, int timeWidth) {
    RowState& state = Row(row);
    const int top = m_listTop + row * m_rowHeight;
    state.text = name;
    state.rect = RowRect(row);
    const bool focused = state.marked != 0;
    if (focused) {
        if (kvgdi::Bitmap* highlight = AlbumPicture(kAlbumFocusPicture))
            graphics.DrawImage(highlight, state.rect.left, state.rect.top, state.rect.right - state.rect.left,
                               state.rect.bottom - state.rect.top);
        kvgdi::RectF measured;
        // Measured from a point with no layout width, so the result is the name's full width in
        // the larger focus font, the one it is drawn in.
        graphics.MeasureString(name.c_str(), int(name.size()), m_focusFont.get(), kvgdi::PointF(0, 0), &measured);
        if (measured.Width > float(m_nameWidth)) state.truncated = 1;
    }
    const kvgdi::Font* font = focused ? m_focusFont.get() : m_normalFont.get();
    const kvgdi::Brush* brush = focused ? static_cast<const kvgdi::Brush*>(&m_focusBrush) : &m_normalBrush;
    graphics.DrawString(name.c_str(), int(name.size()), font,
                        kvgdi::RectF(float(m_listLeft + 25), float(top), float(m_nameWidth), float(m_rowHeight)),
                        &m_format, brush);
    graphics.DrawString(time.c_str(), int(time.size()), font,
                        kvgdi::RectF(float(timeLeft), float(top), float(timeWidth), float(m_rowHeight)), &m_format,
                        brush);
}

void CMyAlbumDlg14::DrawTaskRows(kvgdi::Graphics& graphics) {
    using namespace selection;
    // Starts from 0 so that an empty list leaves no row for OnMouseMove to hit.
    m_rowsDrawn = 0;
    const RowButtonTable& buttons = TaskRowButtons();
    for (int i = 0; i < kRowsPerPage; ++i) {
        const std::size_t position = std::size_t((m_page - 1) * kRowsPerPage + i);
        if (m_page < 1 || position >= m_taskKeys.size()) break;
        // Fetched at each paint, so a repaint is enough to show new packet counts and states.
        const std::optional<AlbumUploadRecord> record = TheAlbumUploads().GetRecord(m_taskKeys[position]);
        if (!record) continue;
        // An index limit, not a count: if row 1 has no record and rows 0 and 2 do, this becomes 3.
        // The gap stays blank, so a row still matches its key position.
        m_rowsDrawn = i + 1;
        DrawRowTexts(graphics, i, record->songName, record->timeText, m_timeLeft - 20, m_timeWidth + 90);
        const bool focused = Row(i).marked != 0;
        // The hover name is shared by all rows, so the focus mark has to limit the over picture to
        // one row.
        const auto over = [&](const wchar_t* button) { return focused && m_hoveredTask == button; };

        const wchar_t* action = record->uploading ? (over(kBtnPause) ? L"Uploading_Pause_over" : L"Uploading_Pause_up")
                                                  : (over(kBtnReupload) ? L"Uploading_Reupload_over"
                                                                         : L"Uploading_Reupload_up");
        DrawRowButton(graphics, action, buttons.at(kBtnPause), ButtonTop(m_listTop, i, action, 0));
        const wchar_t* erase = over(kBtnTaskDel) ? L"Uploading_Delete_over" : L"Uploading_Delete_up";
        DrawRowButton(graphics, erase, buttons.at(kBtnTaskDel), ButtonTop(m_listTop, i, erase, 0));
        // From the third attempt on the row gets an extra mark; OnMouseMove's tip for it uses the
        // same limit.
        if (record->attempts >= 3) {
            const wchar_t* idle = over(kBtnTaskIdle) ? L"Uploading_TaskIdle_over" : L"Uploading_TaskIdle_up";
            DrawRowButton(graphics, idle, buttons.at(kBtnTaskIdle), ButtonTop(m_listTop, i, idle, 0));
        }

        // The progress bar stands between the time and the buttons; its status text right of it.
        kvgdi::Bitmap* track = AlbumPicture(kTrackPicture);
        const int top = m_listTop + i * m_rowHeight;
        const float trackLeft = float(m_timeLeft + m_timeWidth + 80);
        // Without the track picture the width is 0, so the fill is 0 too and the status text moves
        // left to 4 pixels past trackLeft.
        const float trackWidth = track != nullptr ? kTrackWidth : 0.0f;
        const float trackHeight = track != nullptr ? kTrackHeight : 0.0f;
        // Centres the bar: in a row of 31 pixels the track of 10 starts 10.5 below the row's top.
        const float trackTop = top + (m_rowHeight - trackHeight) / 2;
        if (track != nullptr) graphics.DrawImage(track, trackLeft, trackTop, trackWidth, trackHeight);
        // 5 packets of 20 fill 20 of the 80 pixels; counts above the total stop at the full width.
        const float fill = UploadFillWidth(trackWidth, record->packets, record->blockTotal);
        if (kvgdi::Bitmap* bar = AlbumPicture(kFillPicture); bar != nullptr && fill > 0)
            graphics.DrawImage(bar, trackLeft, trackTop, fill, trackHeight);
        const std::wstring status = record->uploading ? L"上传中" : L"等待中";
        graphics.DrawString(status.c_str(), int(status.size()), m_normalFont.get(),
                            kvgdi::RectF(trackLeft + trackWidth + 4, float(top), 60.0f, float(m_rowHeight)), &m_format,
                            &m_normalBrush);
    }
}

void CMyAlbumDlg14::DrawAlbumRows(kvgdi::Graphics& graphics) {
    using namespace selection;
    const RowButtonTable& buttons = AlbumRowButtons();
    // Caps at kRowsPerPage, since OnAlbumList takes a reply of whatever length.
    m_rowsDrawn = int(std::min<std::size_t>(m_albumPage.size(), kRowsPerPage));
    for (int i = 0; i < m_rowsDrawn; ++i) {
        const AlbumMicRecord& record = m_albumPage[std::size_t(i)];
        DrawRowTexts(graphics, i, record.ALBUMNAME, record.ALBUMTIME, m_timeLeft, m_timeWidth + 140);
        const bool focused = Row(i).marked != 0;
        // Each name must have an entry in AlbumRowButtons, where at() looks up its span, and must
        // match what RowButtonAt returns for the over picture to show.
        const struct {
            const wchar_t* name;
            const wchar_t* up;
            const wchar_t* over;
        } rowButtons[] = {{kBtnPlay, L"MyAlbumDlg\\PlayUp", L"MyAlbumDlg\\PlayOver"},
                          {kBtnShare, L"RecordAlbum\\14Myalbum_share_up", L"RecordAlbum\\14Myalbum_share_over"},
                          {kBtnDel, L"MyAlbumDlg\\DelUp", L"MyAlbumDlg\\DelOver"}};
        for (const auto& button : rowButtons) {
            const wchar_t* picture = focused && m_hoveredAlbum == button.name ? button.over : button.up;
            // The 1.5 is added to the picture height before scaling, so the buttons of row 4 sit
            // 3.75 pixels lower than the height alone would put them, before rounding.
            DrawRowButton(graphics, picture, buttons.at(button.name), ButtonTop(m_listTop, i, picture, 1.5f));
        }
    }
}
