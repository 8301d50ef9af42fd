// The six share services of the share dialog: their pictures and definition elements, and
// the share address of each, in the order the dialog ticks, draws and opens them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace recording {

inline constexpr int kShareSiteCount = 6;

struct ShareSite {
    const wchar_t* name;
    const wchar_t* logoPicture;
    int logoElement;   // also names the service's host setting: "Host<logoElement>"
    int markElement;
};

// Kaixin001, Sina Weibo, Renren, QZone, Pengyou, Tencent Weibo.
const std::array<ShareSite, kShareSiteCount>& ShareSites();

struct ShareRequest {
    std::array<std::wstring, kShareSiteCount> hosts;   // https bases; an empty one: not shared
    std::wstring pageBase;                              // the base of recording pages
    std::wstring userId;
    int albumId = 0;
    std::wstring title;
    std::array<bool, kShareSiteCount> ticked{};
};

// The member's recording page, "<base><user id>/<album id>.shtml" (the user id read as a
// decimal number); empty without a base.
std::wstring RecordingPage(const std::wstring& pageBase, const std::wstring& userId, int albumId);

// One address per ticked site that has a host, in the sites' order; every value
// percent-encoded as UTF-8. None without a recording page.
std::vector<std::wstring> ShareAddresses(const ShareRequest& request);

// The hosts of the settings file's section "Share" (keys "Host5002" to "Host5052"); only
// https addresses count. Pengyou takes QZone's host when it has none of its own.
std::array<std::wstring, kShareSiteCount> ReadShareHosts(const std::string& settingsPath);

}  // namespace recording
