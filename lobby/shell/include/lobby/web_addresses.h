// The service's fourteen web pages the lobby opens and hands to the player: each has a
// default on the service's site and is replaced by the address the link list gives for
// its number (HTTPNO).
#pragma once

#include <array>
#include <string>

namespace lobby {

// The entries by what they open.
enum WebEntry : int {
    kWebHome = 0,           // HTTPNO 1
    kWebRegister = 1,       // 3
    kWebFindPassword = 2,   // 4
    kWebRecharge = 3,       // 5
    kWebOpenSuite = 4,      // 6
    kWebMemberHelp = 5,     // 8
    kWebExperience = 6,     // 7
    kWebActivity = 7,       // 10
    kWebShop = 8,           // 11
    kWebForum = 9,          // 12
    kWebBlog = 10,          // 13
    kWebTone = 11,          // 14
    kWebMusicDetail = 12,   // 15
    kWebNotices = 13,       // 16
};

// The site the defaults hang on, unless the settings name another.
inline constexpr const wchar_t* kDefaultWebSite = L"https://www.karvo.example";
// The settings' key of another site: [WebSite] Address of Data/SystemConfg.ini.
inline constexpr const wchar_t* kWebSiteSection = L"WebSite";
inline constexpr const wchar_t* kWebSiteKey = L"Address";

// True for an http or https address the programs may open and list: a host after the
// scheme, and no comma (the player's list is split at commas) or blank.
bool IsUsableWebAddress(const std::wstring& address);

// The site of the settings file when it holds a usable address (without a trailing '/'),
// else the default.
std::wstring ReadWebSite(const std::wstring& iniPath);

class WebAddresses {
public:
    static constexpr int kCount = 14;
    // Entries 0 to 12 are the player's list.
    static constexpr int kPlayerCount = 13;

    WebAddresses() : WebAddresses(kDefaultWebSite) {}
    explicit WebAddresses(const std::wstring& site);

    // Every entry back to its default on the site.
    void Reset(const std::wstring& site);
    // The entry of a link list number; -1 for numbers the lobby has no page for.
    static int EntryOfNumber(int httpNo);
    // Takes a link list row: the entry of the number becomes the address. False, with
    // nothing changed, for a number without an entry or an address that is not usable.
    bool Take(const std::wstring& httpNo, const std::wstring& address);

    const std::wstring& Entry(int entry) const { return m_entries.at(std::size_t(entry)); }
    // "%s?secretkey=%s": the entry with the member's key.
    std::wstring WithSecretKey(int entry, const std::wstring& secretKey) const;
    // Entries 0 to 12 joined by commas, in entry order.
    std::wstring PlayerListText() const;

private:
    std::array<std::wstring, kCount> m_entries;
};

}  // namespace lobby
