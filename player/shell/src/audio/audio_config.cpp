/*
 * Holds one set of audio settings, made of ranged items and a list of effect presets, and keeps it
 * in an XML file. The constructor fills in built-in values, Load lays the file's items over those
 * present and replaces the preset list, and Save writes the text FileText builds. The current and
 * default presets are kept as positions in the preset list, so whatever replaces the list must set
 * both positions again. Lookups hand out pointers into the object's own containers, which a later
 * Load can invalidate.
 */
#include "player/audio_config.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "karvo/replace_file.h"
#include "karvo/text_codec.h"
#include "settings_file.h"

namespace {

using player::settings::Number;
using player::settings::Text;

// The value serves as both the current and the default value of the item.
struct BuiltInItem {
    const wchar_t* name;
    int min;
    int max;
    int step;
    int value;
    const wchar_t* text;
};

constexpr BuiltInItem kBuiltInItems[] = {
    {kItemVolume, 0, 65535, 600, 65500, L"主音量"},
    {kItemTempo, 64, 136, 2, 100, L"曲速"},
    {kItemMicRecord, 0, 65535, 600, 10000, L"麦克风录音"},
    {kItemMicMonitor, 0, 65535, 600, 65500, L"麦克风回放音量"},
    {kItemMelody, 0, 127, 1, 62, L"主旋音量"},
    {kItemKey, -6, 6, 1, 0, L"音调"},
    {kItemEcho, 0, 127, 1, 64, L"回声"},
    {kItemDepth, 0, 127, 1, 76, L"深度"},
    {kItemAccompany, 0, 200, 2, 60, L"伴奏音量"},
};

// The -1 entries mean that the preset brings no Depth or ECHO of its own, the same mark Load uses
// when the file lacks them. ApplyAudioSettings sends the two to the engine just for a bUser
// preset.
std::vector<EffectPreset> BuiltInPresets() {
    return {
        {L"KTV", 6, L"KTV", -1, -1, false},
        {L"Concert", 5, L"演唱会", -1, -1, false},
        {L"RecordingStudio", 1, L"录音棚", -1, -1, false},
        {L"USER", 7, L"自定义", 63, 76, true},
    };
}

// What an item of the file starts from when the file does not name it.
constexpr int kNewItemMin = 0;
constexpr int kNewItemMax = 100;
constexpr int kNewItemValue = 50;
constexpr int kNewItemStep = 1;

// A rejected value keeps the one the item had, held to the item's (possibly new) range.
int KeptWithin(const Item& item, int kept) { return std::clamp(kept, item.Min, item.Max); }

// Position of the first preset with that name. A missing or unknown name gives 0, the first
// preset, so the caller has to make sure the list is not empty.
std::size_t PresetNamed(const std::vector<EffectPreset>& presets, const std::optional<std::wstring>& name) {
    if (!name) return 0;
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].Name == *name) return i;
    return 0;
}

// Looks at direct children only, in document order. The file uses the element name Item both under
// Value and under AudioEffset, and a search through the whole document would mix the two kinds.
std::vector<uikit::XmlElement> ChildrenNamed(const uikit::XmlElement& parent, std::string_view name) {
    std::vector<uikit::XmlElement> named;
    const std::wstring wideName = karvo::Utf8ToWide(name);
    for (const uikit::XmlElement& child : parent.Children())
        if (child.Name() == wideName) named.push_back(child);
    return named;
}

std::string Utf8(const std::wstring& text) { return karvo::WideToUtf8(text); }

}  // namespace

// Sets Cur to the point that lies at the given share of the range, rounded to the nearest whole
// number. With Min 64 and Max 136, a ratio of 0.25 gives 64 + 72 * 0.25 = 82. A ratio of 1.5 gives
// 172, which lies outside the range, so Cur stays as it was.
void Item::SetByRatio(float ratio) {
    // The span in 64 bits: a file may hold any Min and Max.
    const float span = static_cast<float>(static_cast<long long>(Max) - static_cast<long long>(Min));
    const float value = static_cast<float>(Min) + span * ratio;
    // A ratio that is NaN or infinite ends here and changes nothing.
    if (!std::isfinite(value)) return;
    const double rounded = std::round(static_cast<double>(value));
    // Compared as doubles, which hold any int exactly, and before the cast, because converting a
    // floating value beyond the int range is undefined.
    if (rounded >= static_cast<double>(Min) && rounded <= static_cast<double>(Max)) Cur = static_cast<int>(rounded);
}

// The object is usable before Load, with the built-in items and presets in place.
AudioConfig::AudioConfig(std::wstring path) : m_path(std::move(path)) { SetBuiltInDefaults(); }

// Drops items that came from a file as well, then starts from the table alone. Item pointers
// obtained earlier dangle after this.
void AudioConfig::SetBuiltInDefaults() {
    m_items.clear();
    for (const BuiltInItem& builtIn : kBuiltInItems) {
        Item item;
        item.Name = builtIn.name;
        item.Min = builtIn.min;
        item.Max = builtIn.max;
        item.Step = builtIn.step;
        item.Cur = builtIn.value;
        item.Def = builtIn.value;
        item.Txt = builtIn.text;
        m_items.emplace(item.Name, item);
    }
    m_presets = BuiltInPresets();
    m_current = 0;
    m_default = 0;
    m_modified = true;
}

// Returns false when the file yields no root element, with the built-in values restored. A root
// with another name than Set still returns true: the items stay as they are and the built-in
// presets are used. Items the file does not mention keep their values.
bool AudioConfig::Load() {
    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(player::settings::FileSystemPath(m_path));
    const uikit::XmlElement root = document.Root();
    if (!root) {
        SetBuiltInDefaults();
        return false;
    }
    const bool isSet = root.Name() == L"Set";
    if (isSet) {
        for (const uikit::XmlElement& values : ChildrenNamed(root, "Value")) {
            for (const uikit::XmlElement& element : ChildrenNamed(values, "Item")) {
                std::optional<std::wstring> name = element.Attribute("Name");
                if (!name) continue;
                // A known item is the starting point, so that a value refused below can fall back
                // on what the item held. A name repeated in the file starts from the result of its
                // earlier entry.
                auto existing = m_items.find(*name);
                Item item;
                if (existing != m_items.end()) {
                    item = existing->second;
                } else {
                    item.Name = *name;
                    item.Min = kNewItemMin;
                    item.Max = kNewItemMax;
                    item.Cur = kNewItemValue;
                    item.Def = kNewItemValue;
                }
                const int min = Number(element, "Min").value_or(kNewItemMin);
                const int max = Number(element, "Max").value_or(kNewItemMax);
                // A reversed pair is ignored as a whole and the former range stays. KeptWithin
                // depends on this, since std::clamp requires a lower bound not above the upper
                // one.
                if (min <= max) {
                    item.Min = min;
                    item.Max = max;
                }
                item.Step = Number(element, "Step").value_or(kNewItemStep);
                const std::optional<int> cur = Number(element, "Cur");
                const int curRead = cur.value_or(kNewItemValue);
                // The range is settled first, because both the check and the fallback use it. If
                // the value read is refused, an earlier 100 stays 100 in the range 64 to 136 but
                // becomes 80 when the new range is 0 to 80.
                item.Cur = item.Holds(curRead) ? curRead : KeptWithin(item, item.Cur);
                // Without a Def the item takes Cur as it was read, before any correction: Cur 70
                // alone makes the default 70 as well, if the range admits it.
                const int defRead = Number(element, "Def").value_or(curRead);
                item.Def = item.Holds(defRead) ? defRead : KeptWithin(item, item.Def);
                item.Txt = Text(element, "Txt");
                m_items.insert_or_assign(*name, std::move(item));
            }
        }
    }

    std::vector<EffectPreset> presets;
    // Several AudioEffset elements add their presets to one list, while CurSel and Def are taken
    // from the first of them.
    const std::vector<uikit::XmlElement> effects = isSet ? ChildrenNamed(root, "AudioEffset") : std::vector<uikit::XmlElement>{};
    for (const uikit::XmlElement& effect : effects) {
        for (const uikit::XmlElement& element : ChildrenNamed(effect, "Item")) {
            EffectPreset preset;
            preset.Name = Text(element, "Name");
            preset.EffectID = Number(element, "EffectID").value_or(0);
            // Just the exact text True counts, which is what FileText writes; other spellings or a
            // missing attribute mean false.
            preset.bUser = element.Attribute("bUser") == std::optional<std::wstring>(L"True");
            preset.Depth = Number(element, "Depth").value_or(-1);
            preset.ECHO = Number(element, "ECHO").value_or(-1);
            preset.Txt = Text(element, "Txt");
            presets.push_back(std::move(preset));
        }
    }
    // The rest of the player expects a current preset whenever it applies settings.
    if (presets.empty()) presets = BuiltInPresets();
    // The list has to be final before the names are looked up, since PresetNamed returns positions
    // in it.
    m_presets = std::move(presets);
    const uikit::XmlElement effect = effects.empty() ? uikit::XmlElement() : effects.front();
    m_current = PresetNamed(m_presets, effect.Attribute("CurSel"));
    m_default = PresetNamed(m_presets, effect.Attribute("Def"));
    return true;
}

// Builds the document from the inside out. Each element belongs to a unique_ptr until LinkEndChild
// takes it over, hence the release calls. The selected presets are written by name, which Load
// turns back into positions.
std::string AudioConfig::FileText() const {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto root = std::make_unique<TiXmlElement>("Set");
    auto values = std::make_unique<TiXmlElement>("Value");
    for (const auto& [name, item] : m_items) {
        auto element = std::make_unique<TiXmlElement>("Item");
        element->SetAttribute("Name", Utf8(item.Name));
        element->SetAttribute("Min", item.Min);
        element->SetAttribute("Max", item.Max);
        element->SetAttribute("Step", item.Step);
        element->SetAttribute("Cur", item.Cur);
        element->SetAttribute("Def", item.Def);
        element->SetAttribute("Txt", Utf8(item.Txt));
        values->LinkEndChild(element.release());
    }
    root->LinkEndChild(values.release());
    auto effects = std::make_unique<TiXmlElement>("AudioEffset");
    // A position outside the list is written as an empty name instead of being followed.
    const EffectPreset* current = m_current < m_presets.size() ? &m_presets[m_current] : nullptr;
    const EffectPreset* defaults = m_default < m_presets.size() ? &m_presets[m_default] : nullptr;
    effects->SetAttribute("CurSel", current ? Utf8(current->Name) : std::string());
    effects->SetAttribute("Def", defaults ? Utf8(defaults->Name) : std::string());
    for (const EffectPreset& preset : m_presets) {
        auto element = std::make_unique<TiXmlElement>("Item");
        element->SetAttribute("Name", Utf8(preset.Name));
        element->SetAttribute("EffectID", preset.EffectID);
        element->SetAttribute("bUser", preset.bUser ? "True" : "False");
        element->SetAttribute("Depth", preset.Depth);
        element->SetAttribute("ECHO", preset.ECHO);
        element->SetAttribute("Txt", Utf8(preset.Txt));
        effects->LinkEndChild(element.release());
    }
    root->LinkEndChild(effects.release());
    document.LinkEndChild(root.release());
    return player::settings::PrintedText(document);
}

// An unmodified set counts as saved, and its file is not touched.
bool AudioConfig::Save() {
    if (!IsModified()) return true;
    return karvo::ReplaceFileWhole(player::settings::FileSystemPathUtf8(m_path), FileText(), karvo::FileFlush::ToDisk);
}

// Null for an unknown name. The pointer leads into m_items, so do not hold it across Load or
// SetBuiltInDefaults.
Item* AudioConfig::FindItem(const std::wstring& name) {
    auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : &found->second;
}

const Item* AudioConfig::FindItem(const std::wstring& name) const {
    auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : &found->second;
}

EffectPreset* AudioConfig::GetPreset(unsigned index) { return index < m_presets.size() ? &m_presets[index] : nullptr; }

// Takes an EffectID, not a position, and picks the first preset that has it. Returns 0 and keeps
// the selection when there is none.
int AudioConfig::SelectPreset(int effectId) {
    for (std::size_t i = 0; i < m_presets.size(); ++i) {
        if (m_presets[i].EffectID != effectId) continue;
        m_current = i;
        m_modified = true;
        return 1;
    }
    return 0;
}

void AudioConfig::ResetToDefaults() {
    for (auto& entry : m_items) {
        Item& item = entry.second;
        // An item whose default its own range refuses keeps its current value.
        if (item.Holds(item.Def)) item.Cur = item.Def;
    }
    m_current = m_default;
    m_modified = true;
}

// Null if the position is outside the list, so callers have to check.
EffectPreset* AudioConfig::CurrentPreset() { return m_current < m_presets.size() ? &m_presets[m_current] : nullptr; }
EffectPreset* AudioConfig::DefaultPreset() { return m_default < m_presets.size() ? &m_presets[m_default] : nullptr; }
