// The player's start-up settings in "Data/SystemConfg.ini" under the program folder, a file
// shared with the lobby (whose sections the player leaves alone). Read once at start; at
// exit only the main background picture's path and version are written back.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// The main background picture. Once the main dialog runs, the scene download changes it
// from network threads: every text is then read and written under Lock().
class CMainBKConfig {
public:
    virtual ~CMainBKConfig() = default;
    void SetVersion(const std::wstring& version) { m_version = version; }
    const std::wstring& GetVersion() const { return m_version; }
    std::mutex& Lock() const { return m_lock; }

    std::wstring m_path;              // the scene picture under "Picture" of the program folder
    std::wstring m_downloadingName;   // the version being downloaded; memory only

private:
    std::wstring m_version;
    mutable std::mutex m_lock;
};

class CUIConfig {
public:
    virtual ~CUIConfig() = default;
    CMainBKConfig m_mainBK;
};

struct SystemConfig {
    int language = 1;          // "Language": 1 Simplified Chinese wording, else Traditional
    int menuType = 0;          // "nMenuType", kept
    int frequencyMode = 0;     // "nFrqMode", kept
    int pixelWidth = 1024;     // "nPixelWidth": the score panel's animation window
    int pixelHeight = 768;     // "nPixelHeight"
    std::wstring skinPicDirectory;   // "strSkinPicDirectory", e.g. "\Data\Skin\"
    std::wstring xmlUiDirectory;     // "strXmlUIDirectory", e.g. "\Data\UIXML\"
    std::uint32_t skinColor = 0x333333;   // "RED", "GREEN", "BLUE" as 0x00BBGGRR, kept
    std::wstring skinAlpha;          // "ALPHA", kept as text
    int correctValue = 0;            // "nCorrectValue": voice against music delay, ms
    CUIConfig uiConfig;              // "MainBK": "Path", "Ver"
};

// Every key of the player's sections into the record; false, with the record untouched,
// when the file does not exist. Empty or missing keys keep the record's values; a
// damaged file reads as one without keys.
bool LoadSystemConfigFile(const std::wstring& path, SystemConfig& record);

// Writes "MainBK"/"Path" and "MainBK"/"Ver" where they are not empty, and nothing else;
// false when the file does not exist (it is never made) or cannot be written.
bool SaveSystemConfigFile(const SystemConfig& record, const std::wstring& path);

// The program folder's "Data/SystemConfg.ini".
std::wstring SystemConfigFilePath();
