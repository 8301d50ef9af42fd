/*
 * Small text helpers for the player: splitting at commas, reading one ini value, and checking that
 * a name can serve as a single path component.
 */
#include "player/player_utilities.h"

#include "karvo/private_profile.h"
#include "karvo/text_codec.h"
#include "uikit/kit_utilities.h"

void SplitCommaList(const std::wstring& text, std::vector<std::wstring>& parts) { SplitString(L',', text, parts); }

void ReadIniString(const std::wstring& section, std::wstring& value, const std::wstring& iniPath,
                   const std::wstring& key) {
    // A missing key reads as an empty string, so value is overwritten in either case.
    value = karvo::GetPrivateProfileString(section, key, L"", karvo::WideToUtf8(iniPath), 260);
}

bool IsPlainNamePart(std::wstring_view name, std::size_t maxLength) {
    if (name.empty() || name.size() > maxLength || name == L"." || name == L"..") return false;
    for (const wchar_t c : name) {
        // Either slash would make the name more than one component; the ranges are the control
        // characters, DEL included.
        if (c == L'/' || c == L'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return true;
}

