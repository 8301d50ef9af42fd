// A stand-in for the update service: an HTTP/1.1 server on loopback on a port it picks. It
// records every request and answers each from a function of the request, one request per
// connection. The answer can cut its body, announce more than it sends, or hang.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct HttpRequestSeen {
    std::string requestLine;   // as it came, without its line end
    std::string target;        // the request target: path and query
    std::string path;
    std::string query;         // after '?', undecoded
};

struct HttpAnswer {
    enum class Action { Reply, CloseWithoutReply, Hang };
    Action action = Action::Reply;
    int status = 200;
    std::string body;
    int64_t announcedLength = -1;   // Content-Length sent; -1: the body's size
    bool closeDelimited = false;    // no Content-Length: the body ends when the connection closes
    size_t sendBytes = SIZE_MAX;    // send at most this many body bytes, then close
    bool holdAfterSending = false;  // keep the connection open (silent) until the stand-in stops

    static HttpAnswer Ok(std::string body);
    static HttpAnswer Status(int status, std::string body = {});
};

// The value of key in an URL query, percent-decoded; empty when missing.
std::string QueryValue(const std::string& query, const std::string& key);

class HttpStandIn {
public:
    HttpStandIn();
    ~HttpStandIn();
    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery.
    std::string Url(const std::string& pathAndQuery) const;

    // Computes the answer for each request (on the connection's thread). The default answers 404.
    void Serve(std::function<HttpAnswer(const HttpRequestSeen&)> answer);

    std::vector<HttpRequestSeen> Requests() const;
    bool WaitForRequests(size_t count, int timeoutMs = 10000) const;

    // Ends hanging answers, closes the listener and joins every thread.
    void Stop();

private:
    void AcceptLoop();
    void ServeConnection(int handle);

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::function<HttpAnswer(const HttpRequestSeen&)> m_answer;   // guarded by m_lock
    std::vector<HttpRequestSeen> m_requests;                      // guarded by m_lock
    std::vector<std::thread> m_connections;                       // guarded by m_lock
    std::vector<int> m_openHandles;                               // guarded by m_lock
};

}  // namespace testing_support
