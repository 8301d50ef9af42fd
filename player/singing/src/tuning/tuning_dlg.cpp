// The console as a window: opening, keys, tuning commands, the mouse and drawing. What a
// change does to the settings, the engine and the card is in tuning_settings.cpp.
#include "singing/tuning_dlg.h"

#include <mutex>

#include "../view/gdi_rects.h"
#include "../view/player_context.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/audio_config.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/skin_names.h"

namespace {

// Both sizes are in pixels because the constructor makes the fonts with UnitPixel.
constexpr float kFocusFontPixels = 15.0f;
constexpr float kNormalFontPixels = 13.75f;
constexpr kvgdi::ARGB kFocusColor = 0xFF93FFFF;
constexpr kvgdi::ARGB kNormalColor = 0xFFFFFFFF;
constexpr const wchar_t* kCaption = L"环境";

// The tuning commands of the application's accelerator table: the column each steps.
struct TuningCommand {
    UINT command;
    int column;
    bool up;
};
// OnCommand takes the first entry whose command matches: 32784 puts the focus on column 5 and
// steps it up. Columns 1, 2 and 8 have no entry and are reached by the arrow keys or the mouse.
constexpr TuningCommand kTuningCommands[] = {
    {32775, 0, false}, {32773, 0, true},  {32777, 3, false}, {32778, 3, true},  {32786, 4, false}, {32787, 4, true},
    {32783, 5, false}, {32784, 5, true},  {32779, 6, false}, {32780, 6, true},  {32781, 7, false}, {32782, 7, true},
};

// The once flag registers the template a single time, however many consoles are opened.
void RegisterConsoleTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        kvwin::RegisterDialogTemplate(CTuningDlg::IDD, std::move(dialog));
    });
}

}  // namespace

// The comma expression registers the template before CListBase receives IDD. It has to sit in the
// base initializer, because the base is constructed before the members and the constructor body.
CTuningDlg::CTuningDlg()
    : CListBase((RegisterConsoleTemplate(), IDD), uikit::kWindowTuningConsole, uikit::GetKitHost().mainDialog),
      m_focusFont(std::make_unique<kvgdi::Font>(ApplicationFontFamily().c_str(), kFocusFontPixels,
                                                kvgdi::FontStyleRegular, kvgdi::UnitPixel)),
      m_normalFont(std::make_unique<kvgdi::Font>(ApplicationFontFamily().c_str(), kNormalFontPixels,
                                                 kvgdi::FontStyleRegular, kvgdi::UnitPixel)),
      m_format(kvgdi::StringFormatFlagsLineLimit | kvgdi::StringFormatFlagsNoClip),
      m_focusBrush(kvgdi::Color(kFocusColor)),
      m_normalBrush(kvgdi::Color(kNormalColor)) {
    m_format.SetAlignment(kvgdi::StringAlignmentCenter);
    m_format.SetLineAlignment(kvgdi::StringAlignmentCenter);
    m_layered = 1;
}

// Destroying the window here, in the body, ends it while the fonts, brushes and columns used for
// drawing still exist; the members are destroyed afterwards.
CTuningDlg::~CTuningDlg() { DestroyWindow(); }

// Call this before the window is initialised: BuildColumns takes its step sizes from the config
// and BuildRoomRows makes no rows without one. A null config is refused and the earlier one stays.
bool CTuningDlg::SetAudioConfig(AudioConfig* config) {
    if (config == nullptr) return false;
    m_config = config;
    return true;
}

// Null is an ordinary answer here: the room list has no column, so ShowFocusColumn and StepFocused
// take null as the sign that the focus may be there.
CColumn* CTuningDlg::Column(int index) const {
    const auto found = m_columns.find(index);
    return found != m_columns.end() ? found->second.get() : nullptr;
}

BOOL CTuningDlg::OnInitDialog() {
    CListBase::OnInitDialog();
    SetAutoHide(0, 5000);
    CImageResManager* store = CImageResManager::GetInstance();
    m_roomHover = store->GetImage(uikit::kPictureRoomHover);
    m_roomMark = store->GetImage(uikit::kPictureRoomSelected);
    // The columns and rows must exist before RefreshFromSettings below, which fills in their
    // values and marks.
    BuildColumns();
    BuildRoomRows();
    m_focus = 0;
    m_previousFocus = 0;
    // The first column is lit by hand, since MoveFocus(0) returns at once when the focus is
    // already 0.
    if (CColumn* first = Column(0)) first->m_hover = 1;
    // The master volume is what the card has when the console opens.
    ReadMasterVolume();
    // Comes after ReadMasterVolume because it shows the item's Cur, which that call may just have
    // replaced.
    RefreshFromSettings();
    return TRUE;
}

// ---- keys and commands ----

BOOL CTuningDlg::PreTranslateMessage(MSG* message) {
    const UINT kind = message->message;
    // The idle timer is restarted before the message is handled, so keys that the base class takes
    // count as activity too.
    if (kind == WM_ACTIVATE || kind == WM_MOUSEACTIVATE || kind == WM_MOUSEMOVE || kind == WM_KEYDOWN) ResetIdleTimer();
    if (kind != WM_KEYDOWN) return CListBase::PreTranslateMessage(message);
    // Esc and the buttons that close the console delete it: nothing of it is touched after.
    switch (static_cast<UINT>(message->wParam)) {
    case VK_ESCAPE: ClosePage(); return TRUE;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = message->wParam == VK_LEFT;
        // The focus runs in a ring: left from column 0 reaches the room list, and right from the
        // room list reaches column 0.
        int next = left ? (m_focus == 0 ? kRoomListFocus : m_focus - 1) : (m_focus == kRoomListFocus ? 0 : m_focus + 1);
        // The echo columns only work for a user preset; the focus passes over them otherwise.
        if (!CurrentPresetIsUser()) {
            // The focus can stand on an echo column even without a user preset, for instance after
            // its tuning command, so leaving from there is covered as well. Left from echo needs
            // no case, as one step already gives 6.
            if (left && (m_focus == kDepthColumn || m_focus == kRoomListFocus)) next = 6;
            if (!left && (m_focus == 6 || m_focus == kEchoColumn)) next = kRoomListFocus;
        }
        MoveFocus(next);
        return TRUE;
    }
    case VK_UP: StepFocused(true); return TRUE;
    case VK_DOWN: StepFocused(false); return TRUE;
    case '1':
    case VK_NUMPAD1: OnButtonClick(kCloseButton); return TRUE;
    case '2':
    case VK_NUMPAD2: OnButtonClick(kResetButton); return TRUE;
    case '3':
    case VK_NUMPAD3: OnButtonClick(kBoostButton); return TRUE;
    case '4':
    case VK_NUMPAD4: OnButtonClick(kCloseAllButton); return TRUE;
    default: return CListBase::PreTranslateMessage(message);
    }
}

BOOL CTuningDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word holds the command identifier; the high word, which tells where the command came
    // from, plays no part in the match.
    const UINT command = LOWORD(wParam);
    for (const TuningCommand& entry : kTuningCommands) {
        if (entry.command != command) continue;
        // The commands step their column whether or not it is enabled.
        MoveFocus(entry.column);
        // StepFocused works on m_focus, so the focus has to be moved first.
        StepFocused(entry.up);
        return TRUE;
    }
    return CListBase::OnCommand(wParam, lParam);
}

// The old focus is stored before it is overwritten, because ShowFocusColumn needs both to light
// one column and darken the other.
void CTuningDlg::MoveFocus(int index) {
    if (index == m_focus) return;
    m_previousFocus = m_focus;
    m_focus = index;
    ShowFocusColumn();
}

void CTuningDlg::ShowFocusColumn() {
    // When the focus has no column the caption is repainted instead, since its font and colour
    // show that the room list is focused.
    if (CColumn* column = Column(m_focus)) {
        column->m_hover = 1;
        RepaintColumn(m_focus);
    } else {
        RedrawRect(&m_caption);
    }
    // Without this return the column lit just above would be darkened again when both indexes are
    // equal.
    if (m_previousFocus == m_focus) return;
    if (CColumn* previous = Column(m_previousFocus)) {
        previous->m_hover = 0;
        RepaintColumn(m_previousFocus);
    } else {
        RedrawRect(&m_caption);
    }
}

void CTuningDlg::RepaintColumn(int index) {
    if (CColumn* column = Column(index)) {
        const RECT rect = column->PageRect();
        RedrawRect(&rect);
    }
}

// Turns origin and size into the edges a RECT holds: y 75 with height 41 gives bottom 116. A row
// past the end is ignored.
void CTuningDlg::RepaintRoom(std::size_t row) {
    if (row >= m_rooms.size()) return;
    const kvgdi::Rect& item = m_rooms[row].itemRect;
    const RECT rect{item.X, item.Y, item.X + item.Width, item.Y + item.Height};
    RedrawRect(&rect);
}

// ---- the mouse ----

void CTuningDlg::OnMouseMove(UINT flags, POINT point) {
    for (int index = 0; index < kColumnCount; ++index) {
        CColumn* column = Column(index);
        // Disabled columns are passed over, so the mouse cannot give them the focus.
        if (column == nullptr || column->m_enabled == 0) continue;
        if (column->TrackMouse(point)) RepaintColumn(index);
        // The focused column carries the same flag, and for it MoveFocus returns without
        // repainting.
        if (column->m_hover != 0) MoveFocus(index);
    }
    for (std::size_t row = 0; row < m_rooms.size(); ++row) {
        const int hover = Inside(m_rooms[row].itemRect, point) ? 1 : 0;
        // Rows whose hover state is unchanged are skipped, so moving within one row repaints none
        // of them.
        if (hover == m_rooms[row].hover) continue;
        m_rooms[row].hover = hover;
        RepaintRoom(row);
    }
    CListBase::OnMouseMove(flags, point);
}

void CTuningDlg::OnLButtonDown(UINT flags, POINT point) {
    for (int index = 0; index < kColumnCount; ++index) {
        CColumn* column = Column(index);
        if (column == nullptr || column->m_enabled == 0 || !column->Contains(point)) continue;
        // ApplyColumn works from the column's m_value, so it must follow the handling of the
        // press.
        column->Press(point);
        MoveFocus(index);
        RepaintColumn(index);
        ApplyColumn(index);
        CListBase::OnLButtonDown(flags, point);
        return;
    }
    for (std::size_t row = 0; row < m_rooms.size(); ++row) {
        if (!Inside(m_rooms[row].itemRect, point)) continue;
        ChooseRoomMode(m_rooms[row].id);
        // With the focus on the list, the up and down keys go on from the clicked row.
        MoveFocus(kRoomListFocus);
        m_selectedRoom = static_cast<unsigned>(row);
        RedrawRect(&m_caption);
        break;
    }
    CListBase::OnLButtonDown(flags, point);
}

// ---- the boost switch from the lobby ----

BOOL CTuningDlg::OnCopyData(HWND from, COPYDATASTRUCT* data) {
    // The lobby's switch may not be what the card has: the card is asked, the payload not read.
    ReadBoostSwitch();
    // ReadBoostSwitch updates the stored state and the button's enabling; the pictures have to be
    // changed separately.
    ShowBoostPictures();
    return CListBase::OnCopyData(from, data);
}

// ---- drawing ----

void CTuningDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    for (auto& [index, column] : m_columns) column->Draw(graphics);
    // The rows need a format of their own: m_format centres text across, while room names start at
    // the left edge.
    kvgdi::StringFormat rowFormat;
    rowFormat.SetAlignment(kvgdi::StringAlignmentNear);
    rowFormat.SetLineAlignment(kvgdi::StringAlignmentCenter);
    for (const DrawTextItem& row : m_rooms) {
        if (row.visible == 0) continue;
        const kvgdi::Rect& item = row.itemRect;
        // The text and icon rectangles are relative to the row: a row at 500, 75 with a text
        // offset of 21, 0 puts its text at 521, 75.
        const kvgdi::RectF text(static_cast<float>(item.X + row.textRect.X), static_cast<float>(item.Y + row.textRect.Y),
                                static_cast<float>(row.textRect.Width), static_cast<float>(row.textRect.Height));
        const kvgdi::Brush* brush = &m_normalBrush;
        // Selection wins over hover, so a selected row under the mouse keeps its mark and does not
        // get the hover picture.
        if (row.selected != 0) {
            brush = &m_focusBrush;
            if (m_roomMark != nullptr)
                graphics->DrawImage(m_roomMark, RectFOf(kvgdi::Rect(item.X + row.iconRect.X, item.Y + row.iconRect.Y,
                                                                    row.iconRect.Width, row.iconRect.Height)));
        } else if (row.hover != 0) {
            brush = &m_focusBrush;
            if (m_roomHover != nullptr) graphics->DrawImage(m_roomHover, RectFOf(item));
        }
        graphics->DrawString(row.text.c_str(), static_cast<int>(row.text.size()), m_focusFont.get(), text, &rowFormat,
                             brush);
    }
    const bool listFocused = m_focus == kRoomListFocus;
    // The 2 is the length of kCaption in characters and must change with it.
    graphics->DrawString(kCaption, 2, listFocused ? m_focusFont.get() : m_normalFont.get(), RectFOf(m_caption), &m_format,
                         listFocused ? &m_focusBrush : &m_normalBrush);
}
