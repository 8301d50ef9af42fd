/*
 * Answers one GET request per connection. ServeHttp() reads the request head under a size cap and
 * a deadline, cuts the target out of the first line, has ParseHttpTarget() split and decode it,
 * and passes the result to the router. The router's HttpResponse carries either a body in memory
 * or the path of a file, and Send() writes whichever it is after a common head.
 */
#include "web/http_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/service_log.h"

namespace karvo::service {
namespace {

// In bytes, 8192, counting whatever arrives with the head.
constexpr size_t kRequestHeadCap = 8 * 1024;

// The request's head up to its empty line; none when it is longer than the cap or the
// peer goes before it ends.
std::optional<std::string> ReadHead(BaseSock& socket) {
    std::string head;
    char buffer[1024];
    const HeldDescriptor held = socket.Hold();
    if (!held) return std::nullopt;
    // Bare line feeds are accepted as well as CRLF. The end is looked for before the cap is
    // checked, so a head that ends exactly at the cap still passes.
    while (head.find("\r\n\r\n") == std::string::npos && head.find("\n\n") == std::string::npos) {
        if (head.size() >= kRequestHeadCap) return std::nullopt;
        // Never asks for more than the cap leaves: with 8000 bytes read, at most 192.
        const ssize_t got = ::recv(held->Handle(), buffer, std::min(sizeof buffer, kRequestHeadCap - head.size()), 0);
        if (got <= 0) return std::nullopt;
        head.append(buffer, static_cast<size_t>(got));
    }
    return head;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns %XX into the byte it names: %41 gives 4 * 16 + 1 = 65, the letter A. A cut or non-hex
// escape such as %4 or %zz voids the whole text. A plus sign becomes a blank only when asked for,
// which the caller does for queries but not for paths.
std::optional<std::string> PercentDecode(const std::string& text, bool plusIsSpace) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            decoded.push_back(' ');
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

const char* StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        default: return "Error";
    }
}

// The length is passed separately because a file's content is not in response.body.
void SendHead(BaseSock& socket, const HttpResponse& response, size_t length) {
    char head[256];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\n\r\n",
                  response.status, StatusText(response.status), response.contentType.c_str(), length);
    socket.Send(head, static_cast<int>(std::strlen(head)));
}

void Send(BaseSock& socket, const HttpResponse& response) {
    if (response.file.empty()) {
        SendHead(socket, response, response.body.size());
        socket.Send(response.body.data(), static_cast<int>(response.body.size()));
        return;
    }
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(response.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    // The checks run on the open descriptor, so they concern the very file that will be sent; a
    // directory or a device ends as 404.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        // Recurses once at most, as the NotFound() response names no file.
        return Send(socket, HttpResponse::NotFound());
    }
    SendHead(socket, response, static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    // Sends no more than the size already announced in Content-Length, even if the file grows
    // meanwhile. If it shrinks, read gives 0 and the loop ends early.
    for (off_t left = info.st_size; left > 0;) {
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(std::min<off_t>(left, sizeof buffer)));
        if (got <= 0 || socket.Send(buffer, static_cast<int>(got)) != got) break;
        left -= got;
    }
    ::close(fd);
}

}  // namespace

HttpResponse HttpResponse::NotFound() { return Status(404, "not found\n"); }

HttpResponse HttpResponse::Status(int status, std::string text) {
    HttpResponse response = Text(std::move(text));
    response.status = status;
    return response;
}

HttpResponse HttpResponse::Text(std::string text) {
    HttpResponse response;
    response.contentType = "text/plain; charset=utf-8";
    response.body = std::move(text);
    return response;
}

// Splits first and decodes afterwards, so an encoded & or = inside a value does not act as a
// separator. For /a%20b?x=1&x=2&y the path is "/a b", x is 1 and y is empty. A target not starting
// with a slash, or any bad escape, gives none.
std::optional<HttpRequest> ParseHttpTarget(const std::string& target) {
    if (target.empty() || target[0] != '/') return std::nullopt;
    const size_t question = target.find('?');
    std::optional<std::string> path = PercentDecode(target.substr(0, question), false);
    if (!path) return std::nullopt;
    HttpRequest request;
    request.path = *path;
    if (question == std::string::npos) return request;
    const std::string query = target.substr(question + 1);
    // When no & is left, end is the query's size and at becomes one more, which ends the loop.
    // Empty pairs, as in a&&b, are passed over.
    for (size_t at = 0; at <= query.size();) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            std::optional<std::string> name = PercentDecode(pair.substr(0, equals), true);
            std::optional<std::string> value =
                PercentDecode(equals == std::string::npos ? std::string() : pair.substr(equals + 1), true);
            if (!name || !value) return std::nullopt;
            request.query.emplace(*name, *value);   // the first of two equal names counts
        }
        at = end + 1;
    }
    return request;
}

// Works in a single pass, so the & of an inserted entity is not escaped again. Both kinds of
// quotes are covered, which lets the result stand inside attribute values too.
std::string HtmlEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped.push_back(c);
        }
    }
    return escaped;
}

void ServeHttp(BaseSock& socket, Deadline& deadline, const HttpRouter& router, int timeoutSeconds) {
    socket.SetRecvTimeOut(timeoutSeconds);
    socket.SetSendTimeOut(timeoutSeconds);
    // The receive time-out starts afresh with each recv, so a peer sending a byte at a time could
    // stretch it; the deadline spans the reading of the whole head and is cleared before the
    // answer is sent.
    deadline.In(timeoutSeconds);
    std::optional<std::string> head = ReadHead(socket);
    deadline.Clear();
    // Without a complete head the connection gets no answer at all.
    if (!head) return;
    const size_t lineEnd = head->find_first_of("\r\n");
    const std::string line = head->substr(0, lineEnd);
    const size_t firstBlank = line.find(' ');
    // A missing first blank is carried over as npos, so one check covers both cases. A line such
    // as "GET /" without a version therefore gets 400.
    const size_t secondBlank = firstBlank == std::string::npos ? firstBlank : line.find(' ', firstBlank + 1);
    if (secondBlank == std::string::npos) return Send(socket, HttpResponse::Status(400, "bad request\n"));
    const std::string method = line.substr(0, firstBlank);
    if (method != "GET") return Send(socket, HttpResponse::Status(405, "only GET\n"));
    std::optional<HttpRequest> request = ParseHttpTarget(line.substr(firstBlank + 1, secondBlank - firstBlank - 1));
    if (!request) return Send(socket, HttpResponse::Status(400, "bad request\n"));
    Send(socket, router(*request));
    ::shutdown(socket.Handle(), SHUT_WR);
}

}  // namespace karvo::service
