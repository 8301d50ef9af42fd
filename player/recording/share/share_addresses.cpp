/*
 * Builds the web addresses that open each ticked service's share page for a recording.
 * ReadShareHosts supplies the service bases, RecordingPage builds the page to be shared, and
 * ShareAddresses joins the two with the title into one query string per site. The site index ties
 * it together: the table in ShareSites, the hosts, the ticks and the switch in ShareAddresses have
 * to keep the same order.
 */
#include "share_addresses.h"

#include <cwchar>

#include "karvo/private_profile.h"
#include "karvo/text_codec.h"
#include "karvo/url_text.h"

namespace recording {

namespace {

constexpr const wchar_t* kShareTitlePrefix = L"Karvona【翻唱分享】";
constexpr int kQZone = 3;
constexpr int kPengyou = 4;

// Percent-encoding works on bytes, so the text becomes UTF-8 first and the encoded result is
// widened again.
std::wstring Encoded(const std::wstring& value) { return karvo::Utf8ToWide(karvo::PercentEncode(karvo::WideToUtf8(value))); }

struct Parameter {
    const wchar_t* name;
    std::wstring value;
};

std::wstring Address(const std::wstring& host, const wchar_t* path, const std::vector<Parameter>& parameters) {
    std::wstring address = host;
    while (!address.empty() && address.back() == L'/') address.pop_back();
    address += path;
    wchar_t separator = L'?';
    for (const Parameter& parameter : parameters) {
        address += separator;
        address += parameter.name;
        address += L'=';
        address += Encoded(parameter.value);
        separator = L'&';
    }
    return address;
}

bool IsHttpsBase(const std::wstring& host) {
    const std::wstring scheme = L"https://";
    return host.size() > scheme.size() && host.compare(0, scheme.size(), scheme) == 0 &&
           host.find_first_of(L"?#\\ \t\r\n") == std::wstring::npos;
}

}  // namespace

const std::array<ShareSite, kShareSiteCount>& ShareSites() {
    static const std::array<ShareSite, kShareSiteCount> sites{{
        {L"Kaixin001", L"kaixinLogo", 5002, 5003},
        {L"Sina Weibo", L"SinaMiniLogo", 5012, 5013},
        {L"Renren", L"RenRenLogo", 5022, 5023},
        {L"QZone", L"QZONELogo", 5032, 5033},
        {L"Pengyou", L"TencentFriendLogo", 5042, 5043},
        {L"Tencent Weibo", L"TencentMiniLogo", 5052, 5053},
    }};
    return sites;
}

std::wstring RecordingPage(const std::wstring& pageBase, const std::wstring& userId, int albumId) {
    if (pageBase.empty()) return {};
    wchar_t tail[64];
    // wcstol stops at the first character that is no digit, so "12ab" gives 12 and a text without
    // a number gives 0.
    std::swprintf(tail, 64, L"%d/%d.shtml", static_cast<int>(std::wcstol(userId.c_str(), nullptr, 10)), albumId);
    return pageBase + tail;
}

std::vector<std::wstring> ShareAddresses(const ShareRequest& request) {
    std::vector<std::wstring> addresses;
    const std::wstring page = RecordingPage(request.pageBase, request.userId, request.albumId);
    if (page.empty()) return addresses;
    const std::wstring prefixedTitle = kShareTitlePrefix + request.title;
    for (int site = 0; site < kShareSiteCount; ++site) {
        const std::wstring& host = request.hosts[static_cast<size_t>(site)];
        if (!request.ticked[static_cast<size_t>(site)] || host.empty()) continue;
        switch (site) {
            case 0:
                // Here the title goes without the prefix, which stands before the page address in
                // the content instead.
                addresses.push_back(Address(host, L"/repaste/share.php",
                                            {{L"rurl", page}, {L"rcontent", kShareTitlePrefix + page}, {L"rtitle", request.title}}));
                break;
            case 1:
                addresses.push_back(Address(host, L"/share/share.php", {{L"url", page}, {L"content", page}, {L"title", prefixedTitle}}));
                break;
            case 2:
                addresses.push_back(Address(host, L"/share/sharer", {{L"url", page}, {L"content", page}, {L"title", prefixedTitle}}));
                break;
            case kQZone:
            case kPengyou:
                addresses.push_back(Address(host, L"/cgi-bin/qzshare/cgi_qzshare_onekey",
                                            {{L"to", site == kQZone ? L"QZONE" : L"pengyou"},
                                             {L"url", page},
                                             {L"site", page},
                                             {L"title", prefixedTitle}}));
                break;
            // Index 5 lands here, and so would a site added to the table without a case of its
            // own.
            default:
                addresses.push_back(Address(host, L"/index.php", {{L"c", L"share"}, {L"a", L"index"}, {L"url", page}, {L"site", page}}));
                break;
        }
    }
    return addresses;
}

std::array<std::wstring, kShareSiteCount> ReadShareHosts(const std::string& settingsPath) {
    std::array<std::wstring, kShareSiteCount> hosts;
    karvo::ProfileFile settings;
    if (settings.Load(settingsPath) != karvo::ProfileFile::LoadResult::Loaded) return hosts;
    for (int site = 0; site < kShareSiteCount; ++site) {
        const std::wstring key = L"Host" + std::to_wstring(ShareSites()[static_cast<size_t>(site)].logoElement);
        const std::optional<std::wstring> host = settings.Get(L"Share", key);
        if (host && IsHttpsBase(*host)) hosts[static_cast<size_t>(site)] = *host;
    }
    // Done after the loop, so a Pengyou host that IsHttpsBase refused is replaced as well as a
    // missing one.
    if (hosts[kPengyou].empty()) hosts[kPengyou] = hosts[kQZone];
    return hosts;
}

}  // namespace recording
