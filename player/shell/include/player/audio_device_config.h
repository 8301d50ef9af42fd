// The audio device choices: which audio settings file serves which recording device
// (an entry's name is a part of the device's name), and which entry is current and which
// the default. Kept in "Data/AppSets/AudioDeviceConfig.xml" under the program folder.
#pragma once

#include <map>
#include <string>

#include "player/app_sets.h"

class AudioDeviceConfig : public ISets2 {
public:
    static constexpr const wchar_t* kFilePath = L".\\Data\\AppSets\\AudioDeviceConfig.xml";
    static constexpr const wchar_t* kBuiltInName = L"AudioDefConfig";
    static constexpr const wchar_t* kBuiltInPath = L".\\Data\\AppSets\\AudioDefConfig.xml";

    // The built-in table; the file is not read.
    AudioDeviceConfig();

    // Reads the table; a missing, unreadable or empty file gives the built-in table,
    // marked changed so that it is written at exit. An entry whose path is not a relative
    // path under the program folder is left out: the table names the files written at exit.
    bool Load() override;
    // Writes the file (replaced whole) when changed.
    bool Save() override;
    bool IsModified() override { return m_changed; }

    void SetBuiltInDefault();
    // 1 when the name is current already, or after making the entry of exactly that name
    // current; 0 when there is none.
    int Select(const std::wstring& name);
    // 1 when the device name is current already, or after making current the first entry
    // (in name order) whose name occurs in the device name; 0 when none does.
    int SelectForDevice(const std::wstring& deviceName);
    // The default entry becomes current when it exists (not marked as a change).
    void SelectDefault();

    const std::map<std::wstring, std::wstring, Utf16Less>& Entries() const { return m_entries; }
    const std::wstring& CurSel() const { return m_curSel; }
    const std::wstring& Def() const { return m_def; }
    const std::wstring& Path() const { return m_path; }

    // The file's text as Save writes it.
    std::string FileText() const;

private:
    std::wstring m_path = kFilePath;
    std::map<std::wstring, std::wstring, Utf16Less> m_entries;
    std::wstring m_curSel;
    std::wstring m_def;
    bool m_changed = false;
};

// The name the device choices are registered under in the application's registry.
inline constexpr const wchar_t* kAudioDeviceConfigName = L"AudioDeviceConfig";

class AudioConfig;

// The registry of the start: the device choices read, one settings object per entry
// registered under the entry's name, all of them loaded, then the choices registered.
void RegisterAudioChoices(CAppSets& sets);
AudioDeviceConfig* FindAudioDeviceConfig(const CAppSets& sets);
// The settings of the choices' current entry, of their default entry, or null.
AudioConfig* FindCurrentAudioConfig(const CAppSets& sets);
AudioConfig* FindDefaultAudioConfig(const CAppSets& sets);
// The settings in use: the current entry's, else the default's, else null.
AudioConfig* AudioConfigInUse(const CAppSets& sets);

// Whether a stored settings path names a file under the program folder: relative, with
// either separator, and no ".." part.
bool IsProgramRelativePath(const std::wstring& path);
