// A program that sees only the public headers and links libKarvoNet.so.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "karvonet/main_interface.h"

namespace {

// The callback has no parameter for a context of the caller, so its outcome travels through
// globals under this lock.
std::mutex g_lock;
std::condition_variable g_called;
// The result starts at 1 to mean "not called yet"; a real result of 1 would go unnoticed by the
// wait.
int g_event = 0, g_result = 1;

int Callback(void*, int, int event, int result) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_event = event;
    g_result = result;
    g_called.notify_all();
    return 0;
}

// Gives up after 20 seconds. The predicate is tested before sleeping, so a callback that came
// earlier is not missed.
bool WaitForCallback() {
    std::unique_lock<std::mutex> guard(g_lock);
    return g_called.wait_for(guard, std::chrono::seconds(20), [] { return g_result != 1; });
}

// Answers one request with a header whose result bytes are 89 FF.
class OneShotServer {
public:
    // Port 0 lets the system pick a free one, which getsockname then reads back. Listening starts
    // before the thread does, so a client may connect before accept is reached.
    OneShotServer() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            int client = accept(m_listener, nullptr, nullptr);
            char header[9];
            // TCP may deliver the nine bytes in pieces; MSG_WAITALL collects them.
            if (client >= 0 && recv(client, header, 9, MSG_WAITALL) == 9) {
                // The body length is in bytes 5 and 6, low byte first. The casts keep a byte above
                // 0x7F from turning negative.
                unsigned length = static_cast<unsigned char>(header[5]) | (static_cast<unsigned char>(header[6]) << 8);
                std::string body(length, '\0');
                recv(client, body.data(), length, MSG_WAITALL);
                // Echoes the command bytes. The result 89 FF is 0xFF89, which as a signed 16-bit
                // number is -119.
                const char reply[9] = {2, header[1], header[2], char(0x89), char(0xFF), 0, 0, 0, 0};
                send(client, reply, 9, MSG_NOSIGNAL);
                close(client);
            }
        });
    }
    ~OneShotServer() {
        // Wakes an accept that no client ever reached, so the join cannot hang there.
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_listener;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace

class PublicApi : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/karvo-public-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override {
        // Leaves the folder before deleting it.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_previous, m_folder;
};

TEST_F(PublicApi, ProgramUsesTheLibraryThroughItsHeadersAlone) {
    OneShotServer server;
    // The temporary stream closes at the end of the statement, so config.ini is complete before
    // the instance is created.
    std::ofstream("config.ini") << "[serveraddr]\nKISSrv_ip = 127.0.0.1\nKISSrv_port = " << server.Port() << "\n";
    CMainInterface* main = CMainInterface::CreateInstance();
    ASSERT_NE(main, nullptr);
    main->SetCallBackFunc(&Callback);
    main->SetDevType(L"6");
    EXPECT_STREQ(main->GetDevType(), L"6");
    EXPECT_EQ(main->QuitKis(), 0);
    ASSERT_TRUE(WaitForCallback());
    EXPECT_EQ(g_event, 10);
    EXPECT_EQ(g_result, -119);
    EXPECT_EQ(CMainInterface::ReleaseInstance(), 0);
}
