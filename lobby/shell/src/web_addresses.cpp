/*
 * Keeps the addresses of the web pages the lobby opens and hands to the player. Reset fills each
 * entry from a site and a built-in path, and Take then replaces single entries, found by their
 * page number, with checked addresses. Entry and number are different things: the entry is the
 * position in the table, the number is what Take receives.
 */
#include "lobby/web_addresses.h"

#include <cwctype>

#include "karvo/url_text.h"
#include "lobby/text_numbers.h"
#include "lobbykit/ini_files.h"

namespace lobby {
namespace {

struct DefaultPage {
    int httpNo;
    const wchar_t* path;
};

// By entry.
constexpr DefaultPage kDefaultPages[WebAddresses::kCount] = {
    {1, L"/index.shtml"},
    {3, L"/channel/member/register.shtml"},
    {4, L"/channel/member/findpassword.shtml"},
    {5, L"/channel/recharge/recharge.shtml"},
    {6, L"/channel/recharge/opensuiteme.shtml"},
    {8, L"/vip/memberhelp.shtml"},
    {7, L"/vip/exp.shtml"},
    {10, L"/channel/member/activity.shtml"},
    {11, L"/channel/mall/index.shtml"},
    {12, L"/forum/forums/list.page"},
    {13, L"/blog/"},
    {14, L"/channel/tone/index.shtml"},
    {15, L"/blog/music/musicdetail/"},
    {16, L"/forum/posts/list/24.page"},
};

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    std::size_t at = 0;
    for (; prefix[at] != 0; ++at) {
        if (at >= text.size() || std::towlower(static_cast<wint_t>(text[at])) != static_cast<wint_t>(prefix[at])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsUsableWebAddress(const std::wstring& address) {
    std::size_t hostStart;
    if (StartsWithNoCase(address, L"http://")) {
        hostStart = 7;
    } else if (StartsWithNoCase(address, L"https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    if (hostStart >= address.size() || address[hostStart] == L'/' || address[hostStart] == L'?' ||
        address[hostStart] == L'#') {
        return false;
    }
    for (const wchar_t c : address) {
        if (c == L',' || c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::wstring ReadWebSite(const std::wstring& iniPath) {
    std::wstring site = ReadIniString(kWebSiteSection, kWebSiteKey, iniPath);
    if (!IsUsableWebAddress(site)) return kDefaultWebSite;
    while (site.size() > 1 && site.back() == L'/') site.pop_back();
    return site;
}

WebAddresses::WebAddresses(const std::wstring& site) { Reset(site); }

void WebAddresses::Reset(const std::wstring& site) {
    // This also discards addresses that Take has stored.
    for (int entry = 0; entry < kCount; ++entry) m_entries[std::size_t(entry)] = site + kDefaultPages[entry].path;
}

// Searches by number because the table is not sorted by it: number 8 is entry 5 and number 7 is
// entry 6.
int WebAddresses::EntryOfNumber(int httpNo) {
    for (int entry = 0; entry < kCount; ++entry) {
        if (kDefaultPages[entry].httpNo == httpNo) return entry;
    }
    return -1;
}

// Text without digits reads as 0, which no entry has, so it is refused like an unknown number; on
// false the old address stays.
bool WebAddresses::Take(const std::wstring& httpNo, const std::wstring& address) {
    const int entry = EntryOfNumber(WideToInt(httpNo));
    if (entry < 0 || !IsUsableWebAddress(address)) return false;
    m_entries[std::size_t(entry)] = address;
    return true;
}

std::wstring WebAddresses::WithSecretKey(int entry, const std::wstring& secretKey) const {
    return karvo::MemberPageAddress(Entry(entry), secretKey);
}

// Joins the first kPlayerCount entries in table order, so a reordered table changes what the
// player reads at each position.
std::wstring WebAddresses::PlayerListText() const {
    std::wstring text;
    for (int entry = 0; entry < kPlayerCount; ++entry) {
        if (entry > 0) text += L',';
        text += m_entries[std::size_t(entry)];
    }
    return text;
}

}  // namespace lobby
