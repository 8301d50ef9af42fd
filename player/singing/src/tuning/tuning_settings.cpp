// What the console's changes do: its columns and room rows built from the settings, each
// step applied to the engine or the card and saved, the room modes, the reset and the
// microphone boost switch that the lobby's settings page keeps in step.
#include "../view/player_context.h"
#include "karvo/components/vol_control.h"
#include "karvo/copydata_protocol.h"
#include "karvona/karvona.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/audio_config.h"
#include "player/audio_settings_apply.h"
#include "player/karvona_player_app.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "player/queried_interface.h"
#include "singing/tuning_dlg.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/skin_button.h"
#include "uikit/skin_names.h"

namespace {

// The columns in creation order: the item each edits, its label, its pictures' number in
// the skin (1 to 9) and its geometry in the console.
struct ColumnSpec {
    // The key in m_columns and also the place in the focus ring, so it decides where the arrow
    // keys go.
    int index;
    const wchar_t* item;
    const wchar_t* label;
    // Counts from 1, so BuildColumns subtracts 1 to index the picture table.
    int pictureSet;
    // Measured in the console, whereas barX is measured from the column's own left edge.
    int x;
    int width;
    int barX;
    int barWidth;
    // Zero for the volume column, which gets the speaker icon's rectangle in place of a label.
    int labelWidth;
};
// The indexes follow x from left to right, 34 for column 0 up to 445 for column 8, which keeps the
// arrow keys in step with the screen although tempo and key are listed last.
constexpr ColumnSpec kColumnSpecs[] = {
    {0, kItemVolume, L"", 1, 34, 34, 9, 16, 0},
    {1, kItemAccompany, L"伴奏", 2, 84, 38, 9, 16, 38},
    {2, kItemMicMonitor, L"麦克风", 3, 128, 85, 29, 16, 85},
    {3, kItemMicRecord, L"回放", 4, 190, 61, 17, 16, 61},
    {4, kItemMelody, L"主旋", 5, 245, 61, 17, 16, 61},
    {7, kItemEcho, L"回音", 6, 400, 61, 16, 16, 61},
    {8, kItemDepth, L"深度", 7, 445, 61, 17, 16, 61},
    {5, kItemTempo, L"曲速", 8, 296, 49, 0, 35, 49},
    {6, kItemKey, L"曲调", 9, 348, 49, 0, 35, 49},
};
// The other y values below, apart from the room list's, are relative to this one. Down a column
// come the add button at 0 to 13, the bar at 16 to 169, the subtract button at 171 to 184 and the
// label at 187 to 212, within the height of 213.
constexpr int kColumnY = 68;
constexpr int kColumnHeight = 213;
constexpr int kBarY = 16;
constexpr int kBarHeight = 153;
constexpr int kLabelY = 187;
constexpr int kLabelHeight = 25;
constexpr RECT kSpeakerIcon{8, 190, 24, 206};
constexpr int kStepButtonSize = 13;
constexpr int kAddButtonY = 0;
constexpr int kSubButtonY = 171;
// The room list's rows.
constexpr int kRoomX = 500;
constexpr int kRoomY = 75;
constexpr int kRoomWidth = 92;
// Also the distance between row tops, so the rows touch without a gap and the mouse finds no dead
// strip between them.
constexpr int kRoomHeight = 41;

// Returns null for an index without a column, such as the room list's; ColumnItem passes that on
// as a missing item.
const wchar_t* ItemOfColumn(int index) {
    for (const ColumnSpec& spec : kColumnSpecs)
        if (spec.index == index) return spec.item;
    return nullptr;
}

// Looked up again at each use and null when there is no application or no control, so callers test
// it before calling the card.
IVolControl* VolumeObject() {
    const CKarvonaPlayerApp* app = GetPlayerApp();
    return app != nullptr ? app->m_pVolControl : nullptr;
}

void ShowTip(int itemId, const std::wstring& text) {
    player::TheMessageDialogs().ShowTipText(itemId, CTuningDlg::kTipMs, text, CTuningDlg::kTipColor);
}

}  // namespace

std::wstring TempoTip(int tempo) {
    // Without a tempo there is no share of it to tell.
    if (tempo <= 0) return {};
    // The cast drops the fraction towards zero. Tempo 200 gives 100 * (1 - 0.5) = 50, told as
    // faster; 80 gives 100 * (1 - 1.25) = -25, told as 25% slower; 100 gives 0.
    const int percent = static_cast<int>(100.0 * (1.0 - 100.0 / tempo));
    if (percent >= 1) return L"增加原曲速的" + std::to_wstring(percent) + L"%";
    if (percent == 0) return L"已恢复原曲速";
    return L"减少原曲速的" + std::to_wstring(-static_cast<long long>(percent)) + L"%";
}

std::wstring KeyTip(int key) {
    if (key >= 1) return L"已升了" + std::to_wstring(key) + L"个调";
    if (key == 0) return L"已恢复原调";
    // Widening before the minus sign keeps the negation defined even for the lowest int. Key -3 is
    // told as lowered by 3.
    return L"已降了" + std::to_wstring(-static_cast<long long>(key)) + L"个调";
}

// ---- building ----

void CTuningDlg::BuildColumns() {
    CImageResManager* store = CImageResManager::GetInstance();
    // Holds what the columns share; each is made as a copy of it and then given its own geometry
    // and pictures.
    CColumn prototype;
    prototype.m_rect = {42, kColumnY, 42 + 50, kColumnY + kColumnHeight};
    prototype.m_bar = {9, kBarY, 9 + 16, kBarY + kBarHeight};
    prototype.m_click = prototype.m_bar;
    prototype.m_label = {-3, kLabelY, -3 + 50, kLabelY + kLabelHeight};
    prototype.m_stepButtons = {{{11, kAddButtonY, 11 + kStepButtonSize, kAddButtonY + kStepButtonSize},
                                store->GetImage(uikit::kPictureStepAdd), store->GetImage(uikit::kPictureStepAddHot), 1, 0},
                               {{11, kSubButtonY, 11 + kStepButtonSize, kSubButtonY + kStepButtonSize},
                                store->GetImage(uikit::kPictureStepSub), store->GetImage(uikit::kPictureStepSubHot), 0, 0}};
    // The columns get pointers to the console's own fonts, brushes and format, so these must live
    // as long as the columns draw.
    prototype.m_focusFont = m_focusFont.get();
    prototype.m_normalFont = m_normalFont.get();
    prototype.m_focusBrush = &m_focusBrush;
    prototype.m_normalBrush = &m_normalBrush;
    prototype.m_disabledBrush = &m_normalBrush;
    prototype.m_format = &m_format;

    for (const ColumnSpec& spec : kColumnSpecs) {
        prototype.m_rect = {spec.x, kColumnY, spec.x + spec.width, kColumnY + kColumnHeight};
        prototype.m_bar = {spec.barX, kBarY, spec.barX + spec.barWidth, kBarY + kBarHeight};
        prototype.m_click = prototype.m_bar;
        // Column 0 is a CVolumeColumn, built from the same prototype and kept through the base
        // pointer, so the rest of the console handles it like the others.
        std::unique_ptr<CColumn> column =
            spec.index == 0 ? std::make_unique<CVolumeColumn>(prototype) : std::make_unique<CColumn>(prototype);
        column->m_text = spec.label;
        column->m_label = spec.index == 0 ? kSpeakerIcon : RECT{0, kLabelY, spec.labelWidth, kLabelY + kLabelHeight};
        // The four names of a set must stand in the order read below: hot fill, fill, hot
        // background, background.
        const wchar_t* const* bars = uikit::kPictureColumnBars[spec.pictureSet - 1];
        column->m_pictures[CColumn::kFillHot] = store->GetImage(bars[0]);
        column->m_pictures[CColumn::kFill] = store->GetImage(bars[1]);
        column->m_pictures[CColumn::kBackgroundHot] = store->GetImage(bars[2]);
        column->m_pictures[CColumn::kBackground] = store->GetImage(bars[3]);
        // Just these two need disabled pictures, as ShowEcho turns them off when the preset is not
        // the user's.
        if (spec.index == kEchoColumn || spec.index == kDepthColumn) {
            const wchar_t* const* disabled =
                spec.index == kEchoColumn ? uikit::kPictureEchoDisabled : uikit::kPictureDepthDisabled;
            column->m_pictures[CColumn::kFillDisabled] = store->GetImage(disabled[0]);
            column->m_pictures[CColumn::kBackgroundDisabled] = store->GetImage(disabled[1]);
        }
        if (spec.index == 0) {
            column->m_pictures[CColumn::kIconHot] = store->GetImage(uikit::kPictureSpeakerHot);
            column->m_pictures[CColumn::kIcon] = store->GetImage(uikit::kPictureSpeaker);
        }
        // The step is kept as a share of the range: Step 1 in a range of 0 to 100 gives 0.01.
        // ColumnItem lets through no range with Max at or below Min, so the divisor is above zero,
        // and long long keeps the difference from overflowing. Without an item the prototype's
        // step stays.
        if (const Item* item = ColumnItem(spec.index))
            column->m_step = static_cast<float>(item->Step) / static_cast<float>(static_cast<long long>(item->Max) - item->Min);
        // Centres the 13 pixel buttons on the bar, replacing the prototype's x. A bar 16 wide at 9
        // gives 3 / 2 + 9 = 10; one 35 wide at 0 gives 11.
        const int buttonX = (spec.barWidth - kStepButtonSize) / 2 + spec.barX;
        for (ColumnStepButton& button : column->m_stepButtons) {
            button.rect.left = buttonX;
            button.rect.right = buttonX + kStepButtonSize;
        }
        m_columns[spec.index] = std::move(column);
    }
}

void CTuningDlg::BuildRoomRows() {
    // Clearing first lets the rows be rebuilt without doubling them; without a config the list
    // stays empty.
    m_rooms.clear();
    if (m_config == nullptr) return;
    const EffectPreset* current = m_config->CurrentPreset();
    const std::vector<EffectPreset>& presets = m_config->Presets();
    // The rows keep the order of the presets. StepFocused depends on it, since it passes a row
    // number to GetPreset.
    for (std::size_t k = 0; k < presets.size(); ++k) {
        DrawTextItem row;
        row.id = presets[k].EffectID;
        row.text = presets[k].Txt;
        row.textRect = kvgdi::Rect(21, 0, 81, 41);
        row.iconRect = kvgdi::Rect(6, 13, 9, 13);
        // The third row, k = 2, starts at 75 + 41 * 2 = 157.
        row.itemRect = kvgdi::Rect(kRoomX, kRoomY + kRoomHeight * static_cast<int>(k), kRoomWidth, kRoomHeight);
        row.visible = 1;
        m_rooms.push_back(row);
    }
    for (std::size_t k = 0; k < m_rooms.size(); ++k) {
        // The search stops at the first row with the current id, so one row at most is marked.
        // Without a match m_selectedRoom is left alone.
        if (current == nullptr || m_rooms[k].id != current->EffectID) continue;
        m_rooms[k].selected = 1;
        m_selectedRoom = static_cast<unsigned>(k);
        break;
    }
}

// ---- the settings ----

// A setting whose range is empty or upside down cannot be shown as a share of it.
Item* CTuningDlg::ColumnItem(int index) const {
    const wchar_t* name = ItemOfColumn(index);
    if (m_config == nullptr || name == nullptr) return nullptr;
    Item* item = m_config->FindItem(name);
    // The strict comparison is what lets ShowItem and BuildColumns divide by Max - Min without a
    // check of their own.
    return item != nullptr && item->Max > item->Min ? item : nullptr;
}

// A missing config or preset counts as not the user's, which leaves the echo columns disabled.
bool CTuningDlg::CurrentPresetIsUser() const {
    const EffectPreset* preset = m_config != nullptr ? m_config->CurrentPreset() : nullptr;
    return preset != nullptr && preset->bUser;
}

void CTuningDlg::ShowItem(int index) {
    const Item* item = ColumnItem(index);
    CColumn* column = Column(index);
    if (item == nullptr || column == nullptr) return;
    // Turns Cur into its share of the range: with Min -6, Max 6 and Cur 0 the column gets 6 / 12 =
    // 0.5. The differences are taken in long long so that distant limits cannot overflow an int.
    column->SetValue(static_cast<float>(static_cast<double>(static_cast<long long>(item->Cur) - item->Min) /
                                        static_cast<double>(static_cast<long long>(item->Max) - item->Min)));
}

// Takes the level and depth the engine calls returned, and leaves redrawing and saving to the
// caller.
void CTuningDlg::ShowEcho(int level, int depth) {
    const bool user = CurrentPresetIsUser();
    const std::pair<int, int> columns[] = {{kEchoColumn, level}, {kDepthColumn, depth}};
    for (const auto& [index, value] : columns) {
        // A value outside the item's range is dropped and the column goes on showing the earlier
        // Cur.
        if (Item* item = ColumnItem(index); item != nullptr && item->Holds(value)) item->Cur = value;
        ShowItem(index);
        if (CColumn* column = Column(index)) column->m_enabled = user ? 1 : 0;
    }
}

void CTuningDlg::ReadMasterVolume() {
    IVolControl* volume = VolumeObject();
    Item* item = ColumnItem(0);
    ULONG master = 0;
    // If the card is missing, fails or reports a volume outside the range, the saved value stays.
    // The range is tested before the cast from ULONG to int.
    if (volume != nullptr && item != nullptr && SUCCEEDED(volume->GetMixerVol(&master)) && item->Holds(master))
        item->Cur = static_cast<int>(master);
}

void CTuningDlg::RefreshFromSettings() {
    // Columns 0 to 6 show their stored items; echo and depth are filled from the engine's answers
    // in the next call.
    for (int index = 0; index <= 6; ++index) ShowItem(index);
    ShowEcho(MicSetEchoLevel(-1), MicSetEchoDeep(-1));
    const EffectPreset* current = m_config != nullptr ? m_config->CurrentPreset() : nullptr;
    bool marked = false;
    for (std::size_t row = 0; row < m_rooms.size(); ++row) {
        // Once a row is marked the others are cleared, even if an id occurs twice.
        const bool isCurrent = !marked && current != nullptr && m_rooms[row].id == current->EffectID;
        m_rooms[row].selected = isCurrent ? 1 : 0;
        if (isCurrent) {
            m_selectedRoom = static_cast<unsigned>(row);
            marked = true;
        }
    }
    ReadBoostSwitch();
    ShowBoostPictures();
    // Comes last, when the values, marks and button pictures are all in place.
    RedrawRect(nullptr);
}

void CTuningDlg::ReadBoostSwitch() {
    kvwin::Wnd* button = GetDlgItem(kBoostButton);
    QueriedInterface<IMicBoostCtrl> boost(VolumeObject(), IID_IMicBoostCtrl);
    // Starts at zero, so without the boost interface the button ends up disabled.
    LONG supported = 0;
    if (boost) boost->IsSupportRecMicBoost(&supported);
    if (button != nullptr) button->EnableWindow(supported != 0);
    LONG on = 0;
    // A failed read leaves the stored switch as it was; a good one is reduced to 0 or 1.
    if (boost && m_config != nullptr && SUCCEEDED(boost->GetRecMicBoost(&on))) m_config->m_nMicBoost = on != 0 ? 1 : 0;
}

void CTuningDlg::ShowBoostPictures() {
    UIButtonDef* record = m_records.FindButton(kBoostButton);
    if (record == nullptr || !record->button) return;
    const bool on = m_config != nullptr && m_config->m_nMicBoost != 0;
    CImageResManager* store = CImageResManager::GetInstance();
    // All three states are replaced together, otherwise hovering or pressing would still show the
    // old position. Hover and press share the hot picture.
    record->button->SetImage(store->GetImage(on ? uikit::kPictureBoostOn : uikit::kPictureBoostOff), CxSkinButton::kNormal);
    record->button->SetImage(store->GetImage(on ? uikit::kPictureBoostOnHot : uikit::kPictureBoostOffHot), CxSkinButton::kOver);
    record->button->SetImage(store->GetImage(on ? uikit::kPictureBoostOnHot : uikit::kPictureBoostOffHot), CxSkinButton::kDown);
}

// The null test lets ApplyColumn and OnButtonClick save without checking for a config first.
void CTuningDlg::Save() {
    if (m_config != nullptr) m_config->Save();
}

void CTuningDlg::ApplyColumn(int index) {
    Item* item = ColumnItem(index);
    CColumn* column = Column(index);
    if (item != nullptr && column != nullptr) {
        item->SetByRatio(column->m_value);
        // The value is read back from the item, so the engine or card gets exactly what is stored
        // and saved.
        const int value = item->Cur;
        IVolControl* volume = VolumeObject();
        // No null test is needed for m_config: ColumnItem returns an item only when there is a
        // config.
        EffectPreset* preset = m_config->CurrentPreset();
        switch (index) {
        case 0:
            if (volume) volume->SetMixerVol(static_cast<ULONG>(value));
            break;
        case 1: KarvoSetVolume(value); break;
        case 2:
            if (volume) volume->SetPlayMicVol(static_cast<ULONG>(value));
            break;
        case 3:
            // The recording level goes to two places: to the card as it is and to the engine
            // converted by EngineMicLevel. The reset makes the same pair of calls.
            if (volume) volume->SetRecMicVol(static_cast<ULONG>(value));
            MicSetVolume(EngineMicLevel(value));
            break;
        case 4: MidiSetMelodyVolume(value); break;
        case 5:
            KarvoSetTempo(value);
            // TempoTip returns an empty text for a tempo of zero or less, and then no tip is
            // shown.
            if (const std::wstring tip = TempoTip(value); !tip.empty()) ShowTip(kTipTextItem, tip);
            break;
        case 6:
            KarvoSetKey(value);
            ShowTip(kTipTextItem, KeyTip(value));
            break;
        case kEchoColumn:
            // The preset gets the value as well as the item, because ChooseRoomMode sends a user
            // preset's own ECHO and Depth when it is chosen again.
            if (preset) preset->ECHO = value;
            MicSetEchoLevel(value);
            break;
        case kDepthColumn:
            if (preset) preset->Depth = value;
            MicSetEchoDeep(value);
            break;
        default: break;
        }
    }
    Save();
}

void CTuningDlg::StepFocused(bool up) {
    if (CColumn* column = Column(m_focus)) {
        // Value and step are both shares of the range, so 0.50 with a step of 0.01 goes to 0.51 or
        // 0.49. ApplyColumn then turns the share back into a setting.
        column->SetValue(up ? column->m_value + column->m_step : column->m_value - column->m_step);
        RepaintColumn(m_focus);
        ApplyColumn(m_focus);
        return;
    }
    if (m_focus != kRoomListFocus || m_config == nullptr || m_rooms.empty()) return;
    const long long count = static_cast<long long>(m_rooms.size());
    // Up goes to the row above. The sum is signed because m_selectedRoom is unsigned and 0 - 1
    // would wrap to a huge number. With five rows, up from row 0 gives -1 and lands on 4, and down
    // from row 4 gives 5 and lands on 0.
    long long index = static_cast<long long>(m_selectedRoom) + (up ? -1 : 1);
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    if (const EffectPreset* preset = m_config->GetPreset(static_cast<unsigned>(index))) ChooseRoomMode(preset->EffectID);
}

void CTuningDlg::ChooseRoomMode(int effectId) {
    if (m_config == nullptr) return;
    // The old mark is removed while m_selectedRoom still points to it; the loop below overwrites
    // that number.
    if (m_selectedRoom < m_rooms.size()) {
        m_rooms[m_selectedRoom].selected = 0;
        RepaintRoom(m_selectedRoom);
    }
    for (std::size_t row = 0; row < m_rooms.size(); ++row) {
        if (m_rooms[row].id != effectId) continue;
        m_rooms[row].selected = 1;
        m_selectedRoom = static_cast<unsigned>(row);
        RepaintRoom(row);
        break;
    }
    // Must come before CurrentPreset is read, or the echo values sent would be those of the preset
    // being left.
    m_config->SelectPreset(effectId);
    MicSetRoomMode(effectId);
    const EffectPreset* preset = m_config->CurrentPreset();
    const bool user = preset != nullptr && preset->bUser;
    // A user preset sends its stored echo, any other passes -1. Either way the returned values are
    // what the columns show.
    const int level = MicSetEchoLevel(user ? preset->ECHO : -1);
    const int depth = MicSetEchoDeep(user ? preset->Depth : -1);
    ShowEcho(level, depth);
    RedrawRect(nullptr);
    Save();
}

// ---- buttons ----

void CTuningDlg::OnButtonClick(int id) {
    // Saved before the switch, because closing deletes the console and nothing of it may be used
    // afterwards.
    Save();
    switch (id) {
    case kCloseButton:
        ClosePage();   // deletes the console
        return;
    case kMainMenuButton: player::TheMenus().ShowMainMenu(); return;
    case kResetButton: {
        ShowTip(kResetTipItem, L"");
        if (m_config == nullptr) return;
        // This changes the stored settings; the calls below carry each of them to the card and the
        // engine.
        m_config->ResetToDefaults();
        IVolControl* volume = VolumeObject();
        // Looks the item up directly instead of through ColumnItem: no share is computed here, so
        // the range does not matter.
        auto cur = [this](const wchar_t* name) -> const Item* { return m_config->FindItem(name); };
        if (const Item* item = cur(kItemVolume); item && volume) volume->SetMixerVol(static_cast<ULONG>(item->Cur));
        if (const Item* item = cur(kItemAccompany)) KarvoSetVolume(item->Cur);
        if (const Item* item = cur(kItemMicMonitor); item && volume) volume->SetPlayMicVol(static_cast<ULONG>(item->Cur));
        if (const Item* item = cur(kItemMicRecord)) {
            if (volume) volume->SetRecMicVol(static_cast<ULONG>(item->Cur));
            MicSetVolume(EngineMicLevel(item->Cur));
        }
        if (const Item* item = cur(kItemMelody)) MidiSetMelodyVolume(item->Cur);
        if (const Item* item = cur(kItemTempo)) KarvoSetTempo(item->Cur);
        if (const Item* item = cur(kItemKey)) KarvoSetKey(item->Cur);
        if (const EffectPreset* preset = m_config->CurrentPreset()) {
            MicSetRoomMode(preset->EffectID);
            // The echo is sent after the room mode, as in ChooseRoomMode, and just for a user
            // preset.
            if (preset->bUser) {
                MicSetEchoDeep(preset->Depth);
                MicSetEchoLevel(preset->ECHO);
            }
        }
        // The reset switches the boost on; the lobby is not told. A card that cannot say its
        // boost keeps the switch as it was set.
        if (QueriedInterface<IMicBoostCtrl> boost{VolumeObject(), IID_IMicBoostCtrl}) boost->SetRecMicBoost(1);
        // Set before the refresh, where ReadBoostSwitch replaces it with the card's own answer if
        // it can get one.
        m_config->m_nMicBoost = 1;
        RefreshFromSettings();
        // The save at the top ran before the reset, so the new values need one of their own.
        Save();
        return;
    }
    case kBoostButton: {
        if (m_config == nullptr) return;
        m_config->m_nMicBoost = m_config->m_nMicBoost != 0 ? 0 : 1;
        if (QueriedInterface<IMicBoostCtrl> boost{VolumeObject(), IID_IMicBoostCtrl}) {
            boost->SetRecMicBoost(m_config->m_nMicBoost);
            LONG on = 0;
            // The card is asked after being set, so the switch shows what it really has. If it
            // cannot answer, the flipped value stays.
            if (SUCCEEDED(boost->GetRecMicBoost(&on))) m_config->m_nMicBoost = on != 0 ? 1 : 0;
        }
        ShowBoostPictures();
        if (const HWND settings = ::FindWindow(nullptr, karvo::copydata::kLobbySettingsTitle)) {
            // The switch as a little-endian int32; the page reads its first byte.
            unsigned char flag[4] = {static_cast<unsigned char>(m_config->m_nMicBoost != 0 ? 1 : 0), 0, 0, 0};
            // SendMessage returns after the receiver has handled the message, so the flag can live
            // on this stack frame.
            COPYDATASTRUCT data{karvo::copydata::COPYDATA_MIC_BOOST, sizeof flag, flag};
            ::SendMessage(settings, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        }
        return;
    }
    case kCloseAllButton: {
        // Copied to a local because removing the pages deletes the console, and m_pStack with it.
        uikit::PageStack* stack = m_pStack;
        if (stack == nullptr) return;
        if (const HWND main = MainDialogWindow()) ::PostMessage(main, UM_SHOW_MENU_BUTTONS, SW_SHOW, 0);
        // Every page of the stack goes, the console among them.
        const uikit::KitHost& host = uikit::GetKitHost();
        // A stack that belongs to the host is cleared through the menus by its index; any other is
        // emptied page by page below, using just the local pointer.
        for (int index = 0; index < 2; ++index) {
            if (host.menuStacks[index] != stack) continue;
            player::TheMenus().Clear(index);
            return;
        }
        while (stack->Top() != nullptr) stack->PopTop();
        return;
    }
    default: return;
    }
}
