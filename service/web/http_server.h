// The service's small web server: one GET request per connection, its head at most
// 8 KiB and read within a time-out, answered whole and closed. Request targets and
// queries are never logged (the account page's query holds a password, member pages a
// key).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/base_sock.h"
#include "core/listener.h"

namespace karvo::service {

struct HttpRequest {
    std::string path;                            // percent-decoded, without the query
    std::map<std::string, std::string> query;    // percent-decoded names and values
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    // When set, the answer is this file, sent as it is read (recordings can be large).
    std::string file;

    static HttpResponse NotFound();
    // A plain-text answer with another status.
    static HttpResponse Status(int status, std::string text);
    static HttpResponse Text(std::string text);
};

using HttpRouter = std::function<HttpResponse(const HttpRequest&)>;

// The whole request must arrive within timeoutSeconds.
void ServeHttp(BaseSock& socket, Deadline& deadline, const HttpRouter& router, int timeoutSeconds);

// Splits a request target into its decoded path and query; none when it is not an
// absolute path or its escapes are broken.
std::optional<HttpRequest> ParseHttpTarget(const std::string& target);

// Text for an HTML page: &, <, >, " and ' escaped.
std::string HtmlEscape(const std::string& text);

}  // namespace karvo::service
