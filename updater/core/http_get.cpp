// libcurl behind the updater's HTTP requests.
#include "core/http_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace updater {
namespace {

// The name the update service sees, as the program calls itself.
constexpr const char* kUserAgent = "Updater";
// A reply that delivers nothing for this long is given up (there is no other read time-out).
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 5;

// One Transfer lives on HttpGet's stack for the whole request and is the user pointer of both
// callbacks. HttpGet reads its flags afterwards to tell a stop by the sink from a network failure.
struct Transfer {
    HttpReplySink* sink;
    CURL* handle;
    const std::function<bool()>* cancelled;
    bool statusReported = false;
    bool stoppedBySink = false;
    long status = 0;

    // OnWrite calls this before each piece of body and HttpGet once more at the end, so the flag
    // is set before the sink is asked and the sink hears the status once. An unannounced length
    // stays at -1 and OnLength is skipped.
    bool ReportStatus() {
        if (statusReported) return true;
        statusReported = true;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (!sink->OnStatus(status)) return false;
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length < 0 || sink->OnLength(static_cast<int64_t>(length));
    }
};

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // The status goes first and short-circuits, so a sink that refuses the status never sees a
    // byte of the body.
    if (!transfer->ReportStatus() || !transfer->sink->OnBody(std::string_view(data, bytes))) {
        transfer->stoppedBySink = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. The function is
// tested before it is called, because calling an empty std::function throws.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return *transfer->cancelled && (*transfer->cancelled)() ? 1 : 0;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl reports a connect time-out and a stalled reply with the same code. A connect time still
// at 0 means the connection was never made; a stall after connecting has a time above 0 and is not
// retried.
bool NeverConnected(CURLcode code, CURL* handle) {
    if (code == CURLE_COULDNT_CONNECT) return true;
    if (code != CURLE_OPERATION_TIMEDOUT) return false;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    return connectTime == 0;
}

}  // namespace

HttpResult HttpGet(const std::string& url, const HttpGetOptions& options, HttpReplySink& sink) {
    InitCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) return {HttpOutcome::ConnectFailed, 0};
    CURL* curl = handle.get();

    Transfer transfer{&sink, curl, &options.cancelled};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    // Keeps libcurl from using signals for its time-outs, which is needed when requests run in a
    // program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    // Less than 1 byte per second over kStallSeconds ends the transfer as timed out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line OnProgress would never run and a cancel
    // would go unnoticed during a transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    CURLcode code = CURLE_COULDNT_CONNECT;
    // At least one attempt is made, even for a count of 0 or less. Only a failure to connect is
    // repeated, so no part of a body can reach the sink twice.
    for (int attempt = 0; attempt < std::max(options.connectAttempts, 1); ++attempt) {
        code = curl_easy_perform(curl);
        if (!NeverConnected(code, curl)) break;
        if (options.cancelled && options.cancelled()) break;
    }

    // Tested before the code, since a stop by the sink comes back from libcurl as an ordinary
    // write error.
    if (transfer.stoppedBySink) return {HttpOutcome::StoppedBySink, transfer.status};
    if (code == CURLE_ABORTED_BY_CALLBACK) return {HttpOutcome::Cancelled, transfer.status};
    if (code == CURLE_OK) {
        // A reply without a body reaches the sink's status here.
        if (!transfer.ReportStatus()) return {HttpOutcome::StoppedBySink, transfer.status};
        return {HttpOutcome::Complete, transfer.status};
    }
    if (NeverConnected(code, curl) || code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL ||
        code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY)
        return {HttpOutcome::ConnectFailed, 0};
    return {HttpOutcome::TransferFailed, transfer.status};
}

}  // namespace updater
