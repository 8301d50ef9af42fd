/*
 * Keeps the list of audio settings files by name, with a current and a default choice, and ties it
 * to the shared CAppSets. RegisterAudioChoices reads the list, registers one AudioConfig per entry
 * under the entry's name and then the list itself under a fixed name. The Find functions go the
 * other way: they fetch the list, take the chosen name and look up the AudioConfig registered
 * under it. They return null until the registration has run.
 */
#include "player/audio_device_config.h"

#include "karvo/replace_file.h"
#include "player/audio_config.h"
#include "karvo/text_codec.h"
#include "settings_file.h"
#include "uikit/kit_utilities.h"
#include "uikit/xml_document.h"

namespace {

// Attribute text as the file holds it: UTF-8 with the XML specials escaped.
std::string Escaped(const std::wstring& text) {
    std::string escaped;
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are 0x80 or above
    // and cannot equal one of these ASCII characters. Tab and line breaks become character
    // references because an XML parser may turn them into spaces inside an attribute.
    for (char c : karvo::WideToUtf8(text)) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\t': escaped += "&#9;"; break;
        case '\n': escaped += "&#10;"; break;
        case '\r': escaped += "&#13;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// Refuses an empty path, a leading slash or backslash, and a drive such as C:a.xml, then leaves
// the rest to StaysUnderProgramFolder.
bool IsProgramRelativePath(const std::wstring& path) {
    if (path.empty() || path.front() == L'/' || path.front() == L'\\') return false;
    if (path.size() >= 2 && path[1] == L':') return false;   // a drive
    return StaysUnderProgramFolder(path);
}

AudioDeviceConfig::AudioDeviceConfig() { SetBuiltInDefault(); }

void AudioDeviceConfig::SetBuiltInDefault() {
    m_entries.clear();
    m_entries.emplace(kBuiltInName, kBuiltInPath);
    m_curSel = kBuiltInName;
    m_def = kBuiltInName;
    m_changed = true;
}

// Starts from nothing, unlike AudioConfig::Load. Items without a name or a path, or with a path
// outside the program folder's rule, are skipped. CurSel and Def are taken as read, without
// checking that an entry bears the name.
bool AudioDeviceConfig::Load() {
    m_entries.clear();
    m_curSel.clear();
    m_def.clear();
    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(player::settings::FileSystemPath(m_path));
    if (const uikit::XmlElement root = document.Root()) {
        if (std::optional<std::wstring> curSel = root.Attribute("CurSel")) m_curSel = *curSel;
        if (std::optional<std::wstring> def = root.Attribute("Def")) m_def = *def;
        for (const uikit::XmlElement& item : document.ElementsNamed("Item")) {
            std::optional<std::wstring> name = item.Attribute("Name");
            std::optional<std::wstring> path = item.Attribute("Path");
            if (!name || !path || !IsProgramRelativePath(*path)) continue;
            m_entries.insert_or_assign(*name, *path);
        }
    }
    // If no entry is left, the built-in one replaces the list together with the CurSel and Def
    // just read, and the change is marked so that Save writes it.
    m_changed = m_entries.empty();
    if (m_changed) SetBuiltInDefault();
    return true;
}

std::string AudioDeviceConfig::FileText() const {
    std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n";
    text += "<element CurSel=\"" + Escaped(m_curSel) + "\" Def=\"" + Escaped(m_def) + "\">\n\t";
    for (const auto& [name, path] : m_entries) text += "<Item Name=\"" + Escaped(name) + "\" Path=\"" + Escaped(path) + "\"/>\n\t";
    text += "</element>\n";
    return text;
}

bool AudioDeviceConfig::Save() {
    if (!m_changed) return true;
    return karvo::ReplaceFileWhole(player::settings::FileSystemPathUtf8(m_path), FileText(), karvo::FileFlush::ToDisk);
}

// Choosing the current name again succeeds without marking a change; an unknown name returns 0 and
// keeps the choice.
int AudioDeviceConfig::Select(const std::wstring& name) {
    if (name == m_curSel) return 1;
    if (m_entries.count(name) == 0) return 0;
    m_curSel = name;
    m_changed = true;
    return 1;
}

// Matches when an entry's name occurs anywhere in the device's name, so an entry USB fits a device
// called USB Audio. The first such entry in the map's order wins.
int AudioDeviceConfig::SelectForDevice(const std::wstring& deviceName) {
    if (deviceName == m_curSel) return 1;
    for (const auto& entry : m_entries) {
        if (deviceName.find(entry.first) == std::wstring::npos) continue;
        m_curSel = entry.first;
        m_changed = true;
        return 1;
    }
    return 0;
}

void AudioDeviceConfig::SelectDefault() {
    if (m_entries.count(m_def) != 0) m_curSel = m_def;
}

void RegisterAudioChoices(CAppSets& sets) {
    auto choices = std::make_unique<AudioDeviceConfig>();
    choices->Load();
    for (const auto& [name, path] : choices->Entries()) sets.Register(name, std::make_unique<AudioConfig>(path));
    // Called before the list itself is registered, so LoadAll reads the AudioConfig files and does
    // not load the list a second time. The list is moved in last because the loop above still
    // reads its entries.
    sets.LoadAll();
    sets.Register(kAudioDeviceConfigName, std::move(choices));
}

AudioDeviceConfig* FindAudioDeviceConfig(const CAppSets& sets) {
    // Null both for a missing name and for an object of another type.
    return dynamic_cast<AudioDeviceConfig*>(sets.Find(kAudioDeviceConfigName));
}

AudioConfig* FindCurrentAudioConfig(const CAppSets& sets) {
    const AudioDeviceConfig* choices = FindAudioDeviceConfig(sets);
    return choices ? dynamic_cast<AudioConfig*>(sets.Find(choices->CurSel())) : nullptr;
}

AudioConfig* FindDefaultAudioConfig(const CAppSets& sets) {
    const AudioDeviceConfig* choices = FindAudioDeviceConfig(sets);
    return choices ? dynamic_cast<AudioConfig*>(sets.Find(choices->Def())) : nullptr;
}

// Falls back on the default when the current name has no AudioConfig; the result may still be
// null.
AudioConfig* AudioConfigInUse(const CAppSets& sets) {
    AudioConfig* current = FindCurrentAudioConfig(sets);
    return current ? current : FindDefaultAudioConfig(sets);
}
