/*
 * Serves HTTP/1.1 over loopback sockets with one accepting thread and one thread per connection. A
 * connection thread reads a request head, records it, asks the current answer function what to do,
 * then replies, hangs or just closes. m_lock guards the lists and the function, while m_changed
 * wakes both tests waiting for requests and answers that hang. Stop() has to unblock the threads
 * before it can join them.
 */
#include "support/http_stand_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace testing_support {
namespace {

// Request heads larger than this end the connection.
constexpr size_t kRequestHeadCap = 64 * 1024;

bool SendAll(int handle, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a client that
        // has hung up an error return instead of a SIGPIPE, which by default ends the process.
        ssize_t n = ::send(handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "%3D" becomes 3 * 16 + 13 = 61, the '=' sign. A '%' without two hex digits after it is
        // copied as it is, and so is '+', which base64 text can contain.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

HttpAnswer HttpAnswer::Ok(std::string body) {
    HttpAnswer answer;
    answer.body = std::move(body);
    return answer;
}

HttpAnswer HttpAnswer::Status(int status, std::string body) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

std::string QueryValue(const std::string& query, const std::string& key) {
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(at, end - at);
        // Comparing with the '=' included keeps "name" from matching "names=x". For "index" in
        // "name=a&index=5" the first pair fails, at moves to 7, and "5" is returned.
        if (pair.compare(0, key.size() + 1, key + "=") == 0) return PercentDecode(pair.substr(key.size() + 1));
        at = end + 1;
    }
    return {};
}

HttpStandIn::HttpStandIn() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname then reads
    // back.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the HTTP stand-in cannot listen");
    m_port = ntohs(address.sin_port);
    m_answer = [](const HttpRequestSeen&) { return HttpAnswer::Status(404); };
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

HttpStandIn::~HttpStandIn() { Stop(); }

std::string HttpStandIn::Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

void HttpStandIn::Serve(std::function<HttpAnswer(const HttpRequestSeen&)> answer) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_answer = std::move(answer);
}

std::vector<HttpRequestSeen> HttpStandIn::Requests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

bool HttpStandIn::WaitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

void HttpStandIn::Stop() {
    if (m_stopping.exchange(true)) return;
    ::shutdown(m_listener, SHUT_RDWR);
    // The shutdown above wakes the blocked accept4. Closing waits for the join, so the listener's
    // number cannot pass to another descriptor while the loop still uses it.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    ::close(m_listener);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Wakes threads blocked in recv or send. They are joined outside m_lock, because each
        // needs it to take its handle off the list before ending.
        for (int handle : m_openHandles) ::shutdown(handle, SHUT_RDWR);
        connections.swap(m_connections);
    }
    // m_stopping was set before m_lock was taken, so a hanging answer either sees it or is already
    // waiting for this call.
    m_changed.notify_all();
    for (std::thread& connection : connections) connection.join();
}

void HttpStandIn::AcceptLoop() {
    for (;;) {
        int handle = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (handle < 0) {
            if (m_stopping) return;
            continue;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping) {
            ::close(handle);
            return;
        }
        m_openHandles.push_back(handle);
        m_connections.emplace_back([this, handle] { ServeConnection(handle); });
    }
}

void HttpStandIn::ServeConnection(int handle) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kRequestHeadCap) {
        ssize_t n = ::recv(handle, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    HttpAnswer answer;
    // Stays in force when the client closes early or the head reaches the cap without a blank
    // line; such a request is not recorded.
    answer.action = HttpAnswer::Action::CloseWithoutReply;
    if (head.find("\r\n\r\n") != std::string::npos) {
        HttpRequestSeen request;
        request.requestLine = head.substr(0, head.find("\r\n"));
        // In "GET /list?a=b HTTP/1.1" the spaces are at 3 and 13, so the target is the 9
        // characters "/list?a=b", split into "/list" and "a=b".
        size_t firstSpace = request.requestLine.find(' ');
        size_t lastSpace = request.requestLine.rfind(' ');
        if (firstSpace != std::string::npos && lastSpace > firstSpace)
            request.target = request.requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
        size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        if (question != std::string::npos) request.query = request.target.substr(question + 1);
        // Copied under m_lock but called without it, so the function may use Requests() or Serve()
        // itself, and a slow answer does not hold up other connections.
        std::function<HttpAnswer(const HttpRequestSeen&)> answerFor;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back(request);
            answerFor = m_answer;
        }
        m_changed.notify_all();
        answer = answerFor(request);
    }

    // With a 10-byte body and sendBytes 4, the client is told 10, gets 4, and is left waiting for
    // the rest until Stop().
    if (answer.action == HttpAnswer::Action::Reply && answer.holdAfterSending) {
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Stand-in\r\nConnection: close\r\n" +
                            "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n" +
                            answer.body.substr(0, std::min(answer.sendBytes, answer.body.size()));
        SendAll(handle, reply);
        answer.action = HttpAnswer::Action::Hang;
    }
    if (answer.action == HttpAnswer::Action::Hang) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_stopping.load(); });
    } else if (answer.action == HttpAnswer::Action::Reply) {
        std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Stand-in\r\nConnection: close\r\n";
        if (!answer.closeDelimited) {
            int64_t announced = answer.announcedLength >= 0 ? answer.announcedLength : int64_t(answer.body.size());
            reply += "Content-Length: " + std::to_string(announced) + "\r\n";
        }
        reply += "\r\n";
        reply += answer.body.substr(0, std::min(answer.sendBytes, answer.body.size()));
        SendAll(handle, reply);
    }
    {
        // Taken off the list before closing, so Stop() cannot shut down a number the system has
        // since given to another descriptor.
        std::lock_guard<std::mutex> hold(m_lock);
        m_openHandles.erase(std::remove(m_openHandles.begin(), m_openHandles.end(), handle), m_openHandles.end());
    }
    ::close(handle);
}

}  // namespace testing_support
