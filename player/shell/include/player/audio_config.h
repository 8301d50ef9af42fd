// One audio settings file: the singer's volumes, tempo, key and echo as named numeric
// settings with ranges and defaults, and the echo presets. One file per recording device
// family; the tuning console edits the current one, the application applies it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "player/app_sets.h"

// One numeric setting. A value is taken only within Min..Max.
class Item {
public:
    virtual ~Item() = default;

    // Cur = Min + (Max - Min) x ratio in single precision, rounded half away from zero,
    // taken only when it lies within Min..Max (a ratio above 1 changes nothing).
    void SetByRatio(float ratio);
    bool Holds(long long value) const { return value >= Min && value <= Max; }

    int Cur = 0;
    int Min = 0;
    int Max = 0;
    int Step = 0;
    int Def = 0;
    std::wstring Name;
    std::wstring Txt;
};

// One echo preset: the engine's room mode and, for a user preset, its own echo.
struct EffectPreset {
    std::wstring Name;   // also the value of CurSel and Def in the file
    int EffectID = 0;    // MicSetRoomMode
    std::wstring Txt;
    int ECHO = -1;       // MicSetEchoLevel, applied only when bUser
    int Depth = -1;      // MicSetEchoDeep, applied only when bUser
    bool bUser = false;
};

class AudioConfig : public ISets2 {
public:
    // Keeps the path and starts from the built-in values; the file is not read.
    explicit AudioConfig(std::wstring path);

    // False with the built-in values in force when the file does not load. Items the file
    // does not name keep their values.
    bool Load() override;
    // Writes the whole file (replaced whole); false when it could not be written.
    bool Save() override;
    bool IsModified() override { return true; }

    // The nine items and four presets, the first preset current and default; modified.
    void SetBuiltInDefaults();
    Item* FindItem(const std::wstring& name);
    const Item* FindItem(const std::wstring& name) const;
    // The preset at the index, or null when the index is not below the count.
    EffectPreset* GetPreset(unsigned index);
    // 1 after making the first preset with the room mode current (modified), else 0.
    int SelectPreset(int effectId);
    // Every item whose Def lies in its range gets Cur = Def; the default preset becomes
    // current; modified.
    void ResetToDefaults();

    EffectPreset* CurrentPreset();
    EffectPreset* DefaultPreset();
    const std::map<std::wstring, Item, Utf16Less>& Items() const { return m_items; }
    const std::vector<EffectPreset>& Presets() const { return m_presets; }
    const std::wstring& Path() const { return m_path; }
    bool Modified() const { return m_modified; }

    // The file's text as Save writes it.
    std::string FileText() const;

    // The microphone boost switch the tuning console shows; kept in memory only.
    int m_nMicBoost = 0;

protected:
    std::map<std::wstring, Item, Utf16Less>& MutableItems() { return m_items; }

private:
    std::map<std::wstring, Item, Utf16Less> m_items;
    std::vector<EffectPreset> m_presets;
    bool m_modified = false;
    // Positions in m_presets, so a rebuilt vector never leaves them dangling.
    std::size_t m_current = 0;
    std::size_t m_default = 0;
    std::wstring m_path;
};

// Names of the items the player applies and the console edits.
inline constexpr const wchar_t* kItemVolume = L"VOL";
inline constexpr const wchar_t* kItemTempo = L"TEMPO";
inline constexpr const wchar_t* kItemMicRecord = L"MICRC";
inline constexpr const wchar_t* kItemMicMonitor = L"MIC";
inline constexpr const wchar_t* kItemMelody = L"MELODY";
inline constexpr const wchar_t* kItemKey = L"KEY";
inline constexpr const wchar_t* kItemEcho = L"ECHO";
inline constexpr const wchar_t* kItemDepth = L"Depth";
inline constexpr const wchar_t* kItemAccompany = L"Accompany";
