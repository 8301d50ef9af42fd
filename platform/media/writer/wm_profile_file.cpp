#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graph/file_errors.h"
#include "karvo/media/wm_profile.h"
#include "karvo/outside_file.h"
#include "karvo/text_codec.h"

namespace {

struct ManagerHold {
    ~ManagerHold() { kvcom::SafeRelease(manager); }
    IWMProfileManager* manager = nullptr;
};

}  // namespace

HRESULT LoadWmProfileFromFile(const wchar_t* path, IWMProfile** profile) {
    if (!profile || !path) return E_POINTER;
    // Read-only, regular files only, and a pipe cannot hold the open; nothing larger than
    // the cap is a profile, so its size never becomes an allocation.
    karvo::OutsideFile file =
        karvo::OutsideFile::Open(karvo::WideToUtf8(path), karvo::media::kMaxProfileUnits * sizeof(char16_t));
    switch (file.Status()) {
        case karvo::OutsideFileStatus::Opened: break;
        case karvo::OutsideFileStatus::Missing: return E_POINTER;
        case karvo::OutsideFileStatus::NotAFile: return E_FAIL;
        case karvo::OutsideFileStatus::TooLarge: return MEDIA_E_BAD_PROFILE;
        case karvo::OutsideFileStatus::Unreadable: return karvo::media::HresultFromErrno(file.SystemError());
    }

    ManagerHold hold;
    HRESULT hr = WMCreateProfileManager(&hold.manager);
    if (FAILED(hr)) return hr;
    const std::optional<std::string> bytes = file.ReadAll();
    if (!bytes) {
        return file.Status() == karvo::OutsideFileStatus::TooLarge ? MEDIA_E_BAD_PROFILE
                                                                   : karvo::media::HresultFromErrno(file.SystemError());
    }
    // Zeroed beforehand: the two bytes after the text (and any odd byte) end it.
    std::vector<char16_t> units((bytes->size() + 2 + 1) / 2, u'\0');
    std::memcpy(units.data(), bytes->data(), bytes->size());
    return hold.manager->LoadProfileByData(units.data(), profile);
}
