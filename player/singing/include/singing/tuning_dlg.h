// CTuningDlg ("TiaoYinTai"): the tuning console over the singing view. Nine bar columns
// (master, accompaniment, monitor and recording microphone, melody, tempo, key, echo level
// and depth) and the list of room modes; each change goes at once to the engine or the
// sound card and into the current audio settings file. The microphone boost switch is
// kept in step with the lobby's settings page by copy-data code 0.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "singing/tuning_column.h"
#include "uikit/draw_text_item.h"
#include "uikit/list_base.h"

class AudioConfig;
class Item;

class CTuningDlg : public CListBase {
public:
    static constexpr UINT IDD = 299;
    // Buttons of the definition: close, main menu, reset, microphone boost, close the stack.
    static constexpr int kCloseButton = 101;
    static constexpr int kMainMenuButton = 102;
    static constexpr int kResetButton = 103;
    static constexpr int kBoostButton = 104;
    static constexpr int kCloseAllButton = 105;
    static constexpr int kColumnCount = 9;
    static constexpr int kRoomListFocus = 9;
    static constexpr int kEchoColumn = 7;
    static constexpr int kDepthColumn = 8;
    // Where tips show and how (the tip window's text items, ms, ARGB).
    static constexpr int kTipTextItem = 1024;
    static constexpr int kResetTipItem = 5000;
    static constexpr int kTipMs = 3000;
    static constexpr unsigned kTipColor = 0xFE1C6AAD;

    CTuningDlg();
    ~CTuningDlg() override;

    // The settings the console edits (kept by their owner); null is ignored (false).
    bool SetAudioConfig(AudioConfig* config);

    virtual void ShowFocusColumn();

    int FocusIndex() const { return m_focus; }
    CColumn* Column(int index) const;
    const std::vector<DrawTextItem>& RoomRows() const { return m_rooms; }
    unsigned SelectedRoom() const { return m_selectedRoom; }

    BOOL PreTranslateMessage(MSG* message) override;
    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    void BuildColumns();
    void BuildRoomRows();
    void ReadMasterVolume();
    void RefreshFromSettings();
    void ReadBoostSwitch();
    void ShowBoostPictures();
    Item* ColumnItem(int index) const;
    // The column's value from its item's Cur; a missing item leaves it.
    void ShowItem(int index);
    void ApplyColumn(int index);
    void ChooseRoomMode(int effectId);
    // Echo level and depth as the engine has them for the current preset; their columns
    // enabled for a user preset only.
    void ShowEcho(int level, int depth);
    void StepFocused(bool up);
    void MoveFocus(int index);
    void RepaintColumn(int index);
    void RepaintRoom(std::size_t row);
    bool CurrentPresetIsUser() const;
    void Save();

    std::vector<DrawTextItem> m_rooms;
    unsigned m_selectedRoom = 0;
    int m_focus = 0;
    int m_previousFocus = 0;
    kvgdi::Bitmap* m_roomHover = nullptr;
    kvgdi::Bitmap* m_roomMark = nullptr;
    std::map<int, std::unique_ptr<CColumn>> m_columns;
    std::unique_ptr<kvgdi::Font> m_focusFont;
    std::unique_ptr<kvgdi::Font> m_normalFont;
    kvgdi::StringFormat m_format;
    kvgdi::SolidBrush m_focusBrush;
    kvgdi::SolidBrush m_normalBrush;
    RECT m_caption{518, 243, 556, 293};
    AudioConfig* m_config = nullptr;
};

// The tips the console shows for a tempo (percent) and a key (semitones); empty when none.
std::wstring TempoTip(int tempo);
std::wstring KeyTip(int key);
