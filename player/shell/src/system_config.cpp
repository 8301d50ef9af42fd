/*
 * Reads the player's system settings from an ini file into a SystemConfig and writes the main
 * background's path and version back. Loading goes through SettingsReader, which touches a member
 * only when the file has a non-empty value, so whatever the record held before the call serves as
 * the default. Saving loads the existing file first, changes just those two keys in it and writes
 * it out again. The other settings are read here but not saved.
 */
#include "player/system_config.h"

#include <optional>

#include "karvo/private_profile.h"
#include "karvo/text_codec.h"
#include "uikit/kit_utilities.h"
#include "uikit/ui_numbers.h"

namespace {

// The private-profile reader's 260-character buffer: longer values are cut.
constexpr std::size_t kValueCapacity = 260;

// Keeps a reference to the profile, so the ProfileFile has to outlive the reader, as the local in
// LoadSystemConfigFile does.
class SettingsReader {
public:
    explicit SettingsReader(const karvo::ProfileFile& file) : m_file(file) {}

    // The non-empty value of the key, cut as the reader's buffer cuts it.
    std::optional<std::wstring> Value(const wchar_t* section, const wchar_t* key) const {
        std::optional<std::wstring> value = m_file.Get(section, key);
        if (!value || value->empty()) return std::nullopt;
        // One of the 260 places belongs to the terminating zero, so a value of 300 characters
        // keeps its first 259.
        if (value->size() > kValueCapacity - 1) value->resize(kValueCapacity - 1);
        return value;
    }
    void Text(const wchar_t* section, const wchar_t* key, std::wstring& member) const {
        if (std::optional<std::wstring> value = Value(section, key)) member = std::move(*value);
    }
    void Number(const wchar_t* section, const wchar_t* key, int& member) const {
        if (std::optional<std::wstring> value = Value(section, key)) member = uikit::ReadDecimal(*value);
    }

private:
    const karvo::ProfileFile& m_file;
};

}  // namespace

// False means the file is missing, and the record is then untouched. Any other load result goes on
// to the reads, where keys that are not found leave their members alone.
bool LoadSystemConfigFile(const std::wstring& path, SystemConfig& record) {
    karvo::ProfileFile file;
    if (file.Load(karvo::WideToUtf8(path)) == karvo::ProfileFile::LoadResult::Missing) return false;
    const SettingsReader reader(file);
    reader.Text(L"Skin", L"strSkinPicDirectory", record.skinPicDirectory);
    reader.Text(L"Skin", L"strXmlUIDirectory", record.xmlUiDirectory);
    reader.Number(L"LanguageSet", L"Language", record.language);
    reader.Number(L"ScreenSet", L"nMenuType", record.menuType);
    reader.Number(L"ScreenSet", L"nFrqMode", record.frequencyMode);
    reader.Number(L"ScreenSet", L"nPixelWidth", record.pixelWidth);
    reader.Number(L"ScreenSet", L"nPixelHeight", record.pixelHeight);
    // The colour starts from 51 in each channel and not from the record, so a file without the
    // SkinColor keys still sets skinColor, to 0x333333.
    int red = 51;
    int green = 51;
    int blue = 51;
    reader.Number(L"SkinColor", L"RED", red);
    reader.Number(L"SkinColor", L"GREEN", green);
    reader.Number(L"SkinColor", L"BLUE", blue);
    // Red is the lowest byte and blue the third: 255, 51, 51 packs to 0x3333FF. The mask keeps the
    // low eight bits, so 256 counts as 0.
    record.skinColor = std::uint32_t(red & 0xFF) | (std::uint32_t(green & 0xFF) << 8) | (std::uint32_t(blue & 0xFF) << 16);
    reader.Text(L"SkinColor", L"ALPHA", record.skinAlpha);
    reader.Number(L"Correct", L"nCorrectValue", record.correctValue);
    reader.Text(L"MainBK", L"Path", record.uiConfig.m_mainBK.m_path);
    // The version goes in through its setter, so it is read with Value instead of being written to
    // a member by Text.
    if (std::optional<std::wstring> version = reader.Value(L"MainBK", L"Ver")) {
        record.uiConfig.m_mainBK.SetVersion(*version);
    }
    return true;
}

bool SaveSystemConfigFile(const SystemConfig& record, const std::wstring& path) {
    const std::string file = karvo::WideToUtf8(path);
    karvo::ProfileFile profile;
    // A file that is missing or does not load is not created here; the save fails instead.
    if (profile.Load(file) != karvo::ProfileFile::LoadResult::Loaded) return false;
    const CMainBKConfig& mainBK = record.uiConfig.m_mainBK;
    std::wstring picture;
    std::wstring version;
    {
        // Path and version are copied under one lock so that they belong together, and the lock is
        // released before the file is written.
        std::lock_guard<std::mutex> guard(mainBK.Lock());
        picture = mainBK.m_path;
        version = mainBK.GetVersion();
    }
    bool changed = false;
    if (!picture.empty()) {
        if (!profile.Set(L"MainBK", L"Path", picture)) return false;
        changed = true;
    }
    if (!version.empty()) {
        if (!profile.Set(L"MainBK", L"Ver", version)) return false;
        changed = true;
    }
    // With both values empty there is nothing to write, which counts as success without touching
    // the file.
    return !changed || profile.Save(file);
}

std::wstring SystemConfigFilePath() { return ProgramPath(L"\\Data\\SystemConfg.ini"); }
