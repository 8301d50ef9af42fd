// The player's HTTP GET (the account page's plain-text answers) on libcurl.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>
#include <string>

#include "karvo/text_codec.h"
#include "player/player_utilities.h"
#include "uikit/message_box.h"

namespace {

constexpr const char* kUserAgent = "RiRiva";
constexpr const char* kMaintenanceMarker = "<!--Karvona System Maintainance-->";
constexpr const wchar_t* kMaintenanceMessage = L"很抱歉，Karvona系統正在維護中";
// The account page answers a few hundred bytes; an answer past this is not that page.
constexpr std::size_t kAnswerCap = 4u << 20;
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that moves less than a byte a second for this long is given up, so a server
// that stops answering cannot hold the login thread for ever.
constexpr long kStallSeconds = 60;

bool IsHttpUrl(const std::wstring& url) {
    auto startsWith = [&](const wchar_t* scheme) {
        const std::wstring prefix(scheme);
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::towlower(static_cast<wint_t>(url[i])) != static_cast<wint_t>(prefix[i])) return false;
        }
        return true;
    };
    return startsWith(L"http://") || startsWith(L"https://");
}

struct Answer {
    std::string bytes;
    bool overCap = false;
};

std::size_t CollectAnswer(char* data, std::size_t size, std::size_t count, void* context) {
    auto* answer = static_cast<Answer*>(context);
    const std::size_t length = size * count;
    if (answer->bytes.size() + length > kAnswerCap) {
        answer->overCap = true;
        return 0;   // ends the transfer with a write error
    }
    answer->bytes.append(data, length);
    return length;
}

// Asked by libcurl while the transfer runs; a set flag ends it at once.
int CheckCancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

struct CurlHandle {
    CURL* handle = curl_easy_init();
    ~CurlHandle() {
        if (handle != nullptr) curl_easy_cleanup(handle);
    }
};

bool PrepareCurl() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

}  // namespace

int HttpGetText(const std::wstring& url, wchar_t* buffer, std::size_t capacity, const std::atomic<bool>* cancel) {
    if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
    if (!IsHttpUrl(url)) return kHttpTextFailed;
    if (!PrepareCurl()) return kHttpTextNoInternet;
    CurlHandle curl;
    if (curl.handle == nullptr) return kHttpTextNoInternet;

    Answer answer;
    const std::string address = karvo::WideToUtf8(url);
    curl_easy_setopt(curl.handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl.handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl.handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl.handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEFUNCTION, &CollectAnswer);
    curl_easy_setopt(curl.handle, CURLOPT_WRITEDATA, &answer);
    if (cancel != nullptr) {
        curl_easy_setopt(curl.handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.handle, CURLOPT_XFERINFOFUNCTION, &CheckCancel);
        curl_easy_setopt(curl.handle, CURLOPT_XFERINFODATA, cancel);
    }
    if (curl_easy_perform(curl.handle) != CURLE_OK || answer.overCap) return kHttpTextFailed;
    // An error page is not the page's answer: read as text it would pass for one.
    long status = 0;
    curl_easy_getinfo(curl.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return kHttpTextFailed;

    // The whole answer is read, however many pieces it arrives in.
    const std::wstring text = karvo::Utf8ToWide(answer.bytes);
    if (buffer != nullptr && capacity > 0) {
        const std::size_t count = std::min(text.size(), capacity - 1);
        std::copy_n(text.data(), count, buffer);
        buffer[count] = L'\0';
    }
    if (answer.bytes.find(kMaintenanceMarker) != std::string::npos) {
        uikit::KitMessageBox(kMaintenanceMessage);
        return kHttpTextMaintenance;
    }
    return kHttpTextRead;
}
