/*
 * Shows a popup list where the singer picks a key: row 0 is the original key and the rows below
 * are the member's own. The constructor collects one value per row, OnInitDialog places the window
 * and lays the rows out, and drawing, hit testing and ChoiceValue all use the same row index. Keys
 * and mouse move the selection; Enter, a click or the timeout ends the dialog through OnOK with
 * the row selected at that moment.
 */
#include "singing/dd_choice.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "../view/gdi_rects.h"
#include "../view/player_context.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "player/karvona_player_app.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/skin_names.h"

namespace {

constexpr const wchar_t* kOwnKeyText = L"原调";
constexpr const wchar_t* kMemberKeyText = L"您的曲调";
constexpr kvgdi::ARGB kSelectedColor = 0xFF95FFFF;
constexpr kvgdi::ARGB kTextColor = 0xFFFFFFFF;
constexpr int kTextIndent = 80;
constexpr int kAvatarIndent = 30;
constexpr int kSelectionOverhang = 50;
constexpr int kSmallestRowHeight = 2;

void RegisterChoiceTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        kvwin::RegisterDialogTemplate(CDDChoice::IDD, std::move(dialog));
    });
}

}  // namespace

// Lays out one row for the original key plus one per member key and centres the block vertically.
// With an area 100 high, one member key, a row height of 40 and a gap of 10, the block is 90 high
// and the rows start 5 and 55 below the area's top.
std::vector<RECT> LayOutKeyChoiceRows(const RECT& area, int memberKeys, int& rowHeight) {
    const long long n = memberKeys;
    const long long areaHeight = area.bottom - area.top;
    long long height = CDDChoice::kMaximumRowHeight;
    // A definition's area too small for any rows stops the shrinking at the smallest row.
    while ((n + 1) * height + CDDChoice::kRowGap * n > areaHeight && height > kSmallestRowHeight) height -= 2;
    rowHeight = static_cast<int>(height);
    std::vector<RECT> rows;
    for (long long k = 0; k <= n; ++k) {
        // If even the smallest rows do not fit, the centring term turns negative and the block
        // sticks out equally above and below the area.
        const long long top =
            (height + CDDChoice::kRowGap) * k + (areaHeight - CDDChoice::kRowGap * n - height * (n + 1)) / 2 + area.top;
        rows.push_back(RECT{area.left, static_cast<LONG>(top), area.right, static_cast<LONG>(top + height)});
    }
    return rows;
}

CDDChoice::CDDChoice(kvwin::Wnd* parent, const ToneState& tone)
    : CListBase((RegisterChoiceTemplate(), IDD), uikit::kWindowKeyChoice, parent) {
    m_layered = 1;
    // Row 0 always stands for value 0. After it come the numbers of the filled entries only: with
    // keyRows[1] and keyRows[4] set, m_values is 0, 2, 5.
    m_values.push_back(0);
    for (int entry = 1; entry <= 9; ++entry)
        if (tone.keyRows[entry - 1] != 0) m_values.push_back(entry);
}

// The window is destroyed here, while the object is still a CDDChoice, so messages sent during the
// destruction still meet its own handlers.
CDDChoice::~CDDChoice() { DestroyWindow(); }

// A row out of range gives 0, the same value as the original key.
int CDDChoice::ChoiceValue(int row) const {
    return row >= 0 && row < RowCount() ? m_values[std::size_t(row)] : 0;
}

BOOL CDDChoice::OnInitDialog() {
    CListBase::OnInitDialog();
    m_selected = 0;
    PostMessage(WM_SETFOCUS);
    if (const UIStringDef* area = FindString(kAreaString)) m_area = area->rect;
    m_avatar = CImageResManager::GetInstance()->GetImage(uikit::kPictureKeyChoiceAvatar);
    SetTimer(TIMER_CHOICE_TIMEOUT, kTimeoutMs);
    const uikit::KitHost& host = uikit::GetKitHost();
    if (host.mainDialog != nullptr && host.mainDialog->GetSafeHwnd() != nullptr) {
        RECT mainClient{};
        host.mainDialog->GetClientRect(&mainClient);
        const UIBackgroundDef& record = BackgroundRecord();
        // Centred across the main window, counted from the content origin: a client width of 1280
        // and a record width of 400 give an offset of 440.
        MoveWindow(host.contentOrigin.x + (mainClient.right - record.width) / 2, host.contentOrigin.y + record.top,
                   record.width, record.height);
    }
    LayOutRows();
    return TRUE;
}

// RowCount includes the original key's row, while the layout function expects the member keys
// alone.
void CDDChoice::LayOutRows() { m_rows = LayOutKeyChoiceRows(m_area, RowCount() - 1, m_rowHeight); }

// A point in the gap between two rows belongs to neither and gives -1.
int CDDChoice::RowAt(POINT point) const {
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (Inside(m_rows[row], point)) return static_cast<int>(row);
    return -1;
}

void CDDChoice::RestartTimeout() {
    KillTimer(TIMER_CHOICE_TIMEOUT);
    SetTimer(TIMER_CHOICE_TIMEOUT, kTimeoutMs);
}

void CDDChoice::Select(int row) {
    if (row == m_selected) return;
    m_selected = row;
    RedrawRect(nullptr);
}

BOOL CDDChoice::PreTranslateMessage(MSG* message) {
    if (message->message != WM_KEYDOWN) return CListBase::PreTranslateMessage(message);
    // Any key press starts the waiting time afresh, including keys that are passed on to the base
    // class.
    RestartTimeout();
    const int count = RowCount();
    switch (static_cast<UINT>(message->wParam)) {
    // The selection wraps at both ends: with three rows, up from row 0 goes to row 2 and down from
    // row 2 goes to row 0.
    case VK_UP: Select(m_selected == 0 ? count - 1 : m_selected - 1); return TRUE;
    case VK_DOWN: Select(m_selected + 1 >= count ? 0 : m_selected + 1); return TRUE;
    case VK_RETURN: OnOK(); return TRUE;
    default: return CListBase::PreTranslateMessage(message);
    }
}

void CDDChoice::OnMouseMove(UINT flags, POINT point) {
    const int row = RowAt(point);
    if (row >= 0) {
        Select(row);
        RestartTimeout();
    }
    CListBase::OnMouseMove(flags, point);
}

void CDDChoice::OnLButtonDown(UINT flags, POINT point) {
    const int row = RowAt(point);
    if (row >= 0) {
        // Set directly rather than through Select, since the dialog closes at once and needs no
        // repaint.
        m_selected = row;
        OnOK();
        return;
    }
    CListBase::OnLButtonDown(flags, point);
}

void CDDChoice::OnButtonClick(int) { OnOK(); }

void CDDChoice::OnTimer(UINT_PTR id) {
    if (id == TIMER_CHOICE_TIMEOUT) {
        // The timer would repeat, so it is killed before OnOK. Running out of time confirms the
        // current row; it does not cancel.
        KillTimer(TIMER_CHOICE_TIMEOUT);
        OnOK();
        return;
    }
    CListBase::OnTimer(id);
}

void CDDChoice::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    // Half the row height, at most 16 pixels: a row of 20 gives 10, a row of 40 gives 16.
    const float pixels = static_cast<float>(std::min(m_rowHeight / 2, 16));
    const kvgdi::Font font(ApplicationFontFamily().c_str(), pixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    kvgdi::StringFormat format(kvgdi::StringFormatFlagsNoWrap);
    format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    format.SetTrimming(kvgdi::StringTrimmingEllipsisWord);
    kvgdi::Bitmap* selection = CImageResManager::GetInstance()->GetImage(uikit::kPictureSelectedRow);
    const int areaWidth = m_area.right - m_area.left;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        const RECT& rect = m_rows[row];
        const bool selected = static_cast<int>(row) == m_selected;
        if (selected && selection != nullptr)
            graphics->DrawImage(selection, kvgdi::Rect(m_area.left, rect.top, areaWidth + kSelectionOverhang, m_rowHeight));
        // Only member rows carry the avatar, a square with a margin of 5 above and below: 30 by 30
        // in a row of 40.
        if (row > 0 && m_avatar != nullptr)
            graphics->DrawImage(m_avatar, kvgdi::Rect(m_area.left + kAvatarIndent, rect.top + 5, m_rowHeight - 10,
                                                      m_rowHeight - 10));
        const std::wstring text = row == 0 ? kOwnKeyText : kMemberKeyText;
        const kvgdi::SolidBrush brush{kvgdi::Color(selected ? kSelectedColor : kTextColor)};
        graphics->DrawString(text.c_str(), static_cast<int>(text.size()), &font,
                             kvgdi::RectF(static_cast<float>(m_area.left + kTextIndent), static_cast<float>(rect.top),
                                          static_cast<float>(areaWidth), static_cast<float>(m_rowHeight)),
                             &format, &brush);
    }
}
