// One HTTP GET over libcurl, with the connect time-out and attempts the caller asks for,
// the system's proxy settings (the usual proxy environment variables) and cancellation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace updater {

struct HttpGetOptions {
    long connectTimeoutMs = 5000;
    int connectAttempts = 3;                    // tries to connect before giving up
    std::function<bool()> cancelled;            // asked while connecting and between reads
};

// Where the reply goes while it arrives (on the calling thread).
class HttpReplySink {
public:
    virtual ~HttpReplySink() = default;
    // The final status, once, before any byte of the body; false stops the transfer.
    virtual bool OnStatus(long status) = 0;
    // The body's length when the reply announces one, once, right after the status; false
    // stops the transfer.
    virtual bool OnLength(int64_t /*bytes*/) { return true; }
    // Bytes of the body in order; false stops the transfer.
    virtual bool OnBody(std::string_view bytes) = 0;
};

enum class HttpOutcome {
    Complete,         // the whole reply came
    StoppedBySink,    // the sink stopped the transfer
    Cancelled,        // the cancel flag was set
    ConnectFailed,    // no connection after every attempt, or an address that cannot be used
    TransferFailed,   // the connection broke, the reply was cut short or stalled
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::ConnectFailed;
    long status = 0;   // 0 when no reply came
};

// Fetches url (http or https only; redirects followed within those schemes).
HttpResult HttpGet(const std::string& url, const HttpGetOptions& options, HttpReplySink& sink);

}  // namespace updater
