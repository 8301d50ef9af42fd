/*
 * Checks HttpGetText against a small HTTP server that runs on a thread of the test itself. Each
 * server is given its raw responses up front and hands them out in order, one per connection, so
 * the order of the HttpGetText calls decides which response each one gets. Requests are kept for
 * the test to read afterwards. The cases cover decoding and cutting to the buffer, the maintenance
 * notice, and the failures that must leave an empty string.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/player_utilities.h"
#include "uikit/message_box.h"

namespace {

// Answers each connection on loopback with the next canned response and keeps the requests.
class StandInServer {
public:
    // Port 0 is left in the address, so the system picks a free port and getsockname reads it
    // back. Listening starts before the thread does, so a client can connect before Serve reaches
    // its first accept.
    explicit StandInServer(std::vector<std::string> responses) : m_responses(std::move(responses)) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        listen(m_listener, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    // The thread still uses the listener, so it is joined before the socket closes. While it waits
    // for a connection it sees the flag within about 50 ms.
    ~StandInServer() {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }
    std::wstring Url(const char* path = "/KarvoBar1.5/Default.aspx?q=1") const {
        return L"http://127.0.0.1:" + std::to_wstring(m_port) + std::wstring(path, path + std::char_traits<char>::length(path));
    }
    // Returns a copy made under the lock, or an empty string if that many requests have not come
    // in.
    std::string Request(std::size_t index) {
        std::lock_guard<std::mutex> guard(m_lock);
        return index < m_requests.size() ? m_requests[index] : std::string();
    }

private:
    void Serve() {
        for (const std::string& response : m_responses) {
            pollfd waiting{m_listener, POLLIN, 0};
            int ready = 0;
            // Waits in steps of 50 ms so that the stop flag is noticed even if no client connects.
            while (!m_stop && (ready = poll(&waiting, 1, 50)) == 0) {
            }
            if (ready <= 0) return;
            const int peer = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) return;
            std::string request;
            char chunk[4096];
            pollfd reading{peer, POLLIN, 0};
            // Reads until the blank line that ends the headers. The search covers everything
            // received so far, since that mark may be split between two reads, and five silent
            // seconds end the wait.
            while (request.find("\r\n\r\n") == std::string::npos && poll(&reading, 1, 5000) > 0) {
                const ssize_t got = recv(peer, chunk, sizeof(chunk), 0);
                if (got <= 0) break;
                request.append(chunk, std::size_t(got));
            }
            {
                // Stored before the answer goes out, so a test that has its answer also finds the
                // request.
                std::lock_guard<std::mutex> guard(m_lock);
                m_requests.push_back(request);
            }
            // send may take only part of a long page, so the loop goes on from where it stopped.
            // MSG_NOSIGNAL turns a client that hung up early into an error return instead of a
            // signal that ends the test program.
            for (std::size_t done = 0; done < response.size();) {
                const ssize_t sent = send(peer, response.data() + done, response.size() - done, MSG_NOSIGNAL);
                if (sent <= 0) break;
                done += std::size_t(sent);
            }
            close(peer);
        }
    }

    std::vector<std::string> m_responses;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_requests;   // guarded by m_lock
    std::thread m_thread;
};

// Content-Length is the body's size in bytes, not characters: the four Chinese characters in the
// first test count as twelve.
std::string Page(const std::string& body, const char* status = "200 OK") {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::vector<std::wstring> g_httpMessages;
void RecordHttpMessage(const std::wstring& text) { g_httpMessages.push_back(text); }

TEST(HttpGetText, ReadsTheWholePageAsUtf8IntoTheBufferCutToItsCapacity) {
    const std::string body = "1|\xE7\x99\xBB\xE5\xBD\x95\xE6\x88\x90\xE5\x8A\x9F|" + std::string(70000, 'x');   // 1|登录成功|...
    StandInServer server({Page(body), Page(body), Page("missing", "404 Not Found")});
    std::vector<wchar_t> buffer(80000, L'#');
    ASSERT_EQ(HttpGetText(server.Url(), buffer.data(), buffer.size()), kHttpTextRead);
    EXPECT_EQ(std::wstring(buffer.data()), L"1|登录成功|" + std::wstring(70000, L'x'));   // past one 62,000-byte read
    EXPECT_NE(server.Request(0).find("GET /KarvoBar1.5/Default.aspx?q=1 HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(server.Request(0).find("User-Agent: RiRiva\r\n"), std::string::npos);

    // The buffer has six elements but only five are offered, so the sixth shows whether anything
    // is written past the capacity.
    wchar_t small[6];
    std::fill(std::begin(small), std::end(small), L'#');
    ASSERT_EQ(HttpGetText(server.Url(), small, 5), kHttpTextRead);
    EXPECT_EQ(std::wstring(small), L"1|登录");   // four characters and the terminator, never more
    EXPECT_EQ(small[5], L'#');

    // An error page is no answer of the page: read as text it would pass for one.
    EXPECT_EQ(HttpGetText(server.Url(), buffer.data(), buffer.size()), kHttpTextFailed);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST(HttpGetText, ReportsMaintenanceAndStillGivesThePage) {
    g_httpMessages.clear();
    // The hook catches the message box text so that no box opens. It is global to the kit and is
    // therefore put back to null at the end.
    uikit::SetKitMessageBox(&RecordHttpMessage);
    StandInServer server({Page("<!--Karvona System Maintainance-->down")});
    wchar_t buffer[128];
    EXPECT_EQ(HttpGetText(server.Url(), buffer, 128), kHttpTextMaintenance);
    EXPECT_EQ(std::wstring(buffer), L"<!--Karvona System Maintainance-->down");
    EXPECT_EQ(g_httpMessages, std::vector<std::wstring>{L"很抱歉，Karvona系統正在維護中"});
    uikit::SetKitMessageBox(nullptr);
}

TEST(HttpGetText, FailsForTextThatIsNotAnHttpUrlAndForFailedRequests) {
    // Starts with text in it, so the checks show that a failure empties the buffer.
    wchar_t buffer[16] = L"stale";
    const wchar_t* notUrls[] = {L"", L"hello", L"ftp://127.0.0.1/x", L"file:///etc/passwd", L"http://", L"/local/path"};
    for (const wchar_t* text : notUrls) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        EXPECT_EQ(HttpGetText(text, buffer, 16), kHttpTextFailed);
        EXPECT_EQ(buffer[0], L'\0');
    }
    int closedPort = 0;
    {
        // With no responses the server only reserves a port. Leaving the block closes it again, so
        // the request below is refused.
        StandInServer unused({});
        closedPort = std::stoi(unused.Url().substr(17, 5));
    }
    EXPECT_EQ(HttpGetText(L"http://127.0.0.1:" + std::to_wstring(closedPort) + L"/", buffer, 16), kHttpTextFailed);

    // A redirect may lead to http and https only; a page past the cap is not the account page.
    StandInServer server({"HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
                          Page(std::string((4u << 20) + 1, 'x'))});
    EXPECT_EQ(HttpGetText(server.Url(), buffer, 16), kHttpTextFailed);
    // The second response has 4,194,305 bytes, one more than 4 MiB, and must fail as a whole
    // instead of being cut to fit.
    EXPECT_EQ(HttpGetText(server.Url(), buffer, 16), kHttpTextFailed);
    EXPECT_EQ(buffer[0], L'\0');
}

}  // namespace
