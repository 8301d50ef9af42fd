// The listener facing hostile peers: malformed frames, forbidden messages, foreign tokens
// and handles are refused and reach no window; a slow peer holds up nobody else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/frame_reader.h"
#include "ipc/wire_format.h"
#include "ipc_test_support.h"
#include "karvo/worker_thread.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "support/kvwin_test_support.h"

namespace {

using namespace kvwin::ipc;
using kvwin::ipctest::BoundedExchange;
using kvwin::ipctest::ExchangeOn;
using kvwin::ipctest::RawExchange;
using kvwin::ipctest::RawReply;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

constexpr UINT kPrivateMessage = WM_USER + 1;

// Builds the 12 header bytes by hand, so a test can claim a magic, version, type or length that
// does not fit what follows. Numbers go low byte first: type 3 becomes 03 00, length 40 becomes 28
// 00 00 00.
std::string Header(const char magic[4], uint16_t version, uint16_t type, uint32_t length) {
    std::string bytes(magic, 4);
    const uint64_t fields[] = {version, type};
    for (int i = 0; i < 2; ++i) {
        bytes.push_back(static_cast<char>(fields[i] & 0xFF));
        bytes.push_back(static_cast<char>((fields[i] >> 8) & 0xFF));
    }
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    return bytes;
}

std::string Request(FrameType type, const std::string& body) { return MakeFrame(static_cast<uint16_t>(type), body); }

// The reply frame in what came back; type 0 when there was none.
struct ReadReply {
    uint16_t type = 0;
    std::string body;
};
// Bytes that do not make up a whole frame, none at all included, leave the reader short of
// Complete and give the default reply, which fails a later comparison of types.
ReadReply ReadFrame(const RawReply& raw) {
    FrameReader reader;
    reader.Feed(reinterpret_cast<const uint8_t*>(raw.bytes.data()), raw.bytes.size());
    if (reader.GetState() != FrameReader::State::Complete) return {};
    return {reader.Type(), std::string(reader.Body())};
}

uint64_t HandleValue(HWND hwnd) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd)); }

class ListenerTest : public kvwin::ipctest::PrivateRuntimeTest {};

// Sends the bad requests from the windows' own thread, which pumps no messages meanwhile, so each
// refusal has to come without a window's help. Only afterwards does it pump, to bring out anything
// that was queued by mistake.
TEST_F(ListenerTest, RefusesMalformedAndForbiddenRequestsAndRunsNoHandler) {
    RecordingWnd target;
    ASSERT_TRUE(target.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 100, 100, nullptr));
    RecordingWnd child;
    ASSERT_TRUE(child.CreateEx(0, L"Static", L"", WS_CHILD, 0, 0, 10, 10, target.GetSafeHwnd()));
    const std::vector<UINT> watched{WM_COPYDATA, WM_CLOSE, WM_COMMAND, WM_NULL, kPrivateMessage};
    target.LogOnly(watched);
    child.LogOnly(watched);
    target.Log().clear();
    child.Log().clear();

    const ReadReply found = ReadFrame(RawExchange(OwnSocket(), Request(FrameType::Find, *EncodeFind(L"#32770", L"Karvona 2012"))));
    ASSERT_EQ(found.type, ReplyType(FrameType::Find));
    const std::optional<FindReply> search = ParseFindReply(found.body);
    ASSERT_TRUE(search && search->windows.size() == 1);
    ASSERT_EQ(search->windows[0].handle, HandleValue(target.GetSafeHwnd()));
    const uint64_t token = search->token;

    // Builds a whole SEND frame. The cases below start from the real token and handle, so that a
    // refusal comes from the part that was changed.
    auto send = [&](uint64_t to, uint64_t handle, uint32_t message, const std::string& data = {}) {
        MessageRequest request;
        request.target = {to, handle};
        request.message = message;
        request.data = data;
        return Request(FrameType::Send, EncodeSend(request));
    };
    const uint64_t window = HandleValue(target.GetSafeHwnd());
    MessageRequest postCopy;
    postCopy.target = {token, window};
    postCopy.message = WM_COPYDATA;
    std::string shortRecord = send(token, window, WM_COPYDATA, std::string(10, 'x'));
    // The offset skips the header and 44 bytes of body (8 + 8 + 4 + 8 + 8 + 8). Only the low byte
    // of the size changes, from 10 to 100; the frame's own length stays true, so the mismatch lies
    // in the record and not in the framing.
    shortRecord[kFrameHeaderBytes + 8 + 8 + 4 + 8 + 8 + 8] = 100;   // cbData says 100, 10 follow
    std::string postWithTail = Request(FrameType::Post, EncodePost(postCopy) + "!");
    std::string longTitle = *EncodeFind(L"#32770", nullptr);
    // The last two bytes hold the title's length. They become 01 04, low byte first: 1 + 4 * 256 =
    // 1025, one over the limit. As many letters follow, so length and data agree and only the
    // limit is broken.
    longTitle.erase(longTitle.size() - 2);
    longTitle += std::string("\x01\x04", 2) + std::string(1025, 'a');   // title length 1025

    enum class Expect { Silence, Status };
    struct Case {
        const char* name;
        std::string request;
        bool halfClose;
        Expect expect;
        uint16_t replyType;
        uint32_t status;
    };
    // Bad framing, an unknown type or an oversized title closes the connection without a byte.
    // Status 2 answers a request whose message or data is not acceptable, status 1 a token and
    // handle that name no window open to other processes. "short body" promises 40 bytes and sends
    // 10, so it needs halfClose: otherwise the listener could go on waiting for the other 30.
    const Case cases[] = {
        {"bad magic", Header("KVW2", 1, 1, 0), false, Expect::Silence, 0, 0},
        {"newer version", Header("KVW1", 2, 1, 0), false, Expect::Silence, 0, 0},
        {"length 0xFFFFFFFF", Header("KVW1", 1, 3, 0xFFFFFFFFu), false, Expect::Silence, 0, 0},
        {"short body", Header("KVW1", 1, 3, 40) + std::string(10, '\0'), true, Expect::Silence, 0, 0},
        {"unknown type", Header("KVW1", 1, 9, 0), false, Expect::Silence, 0, 0},
        {"title over 1024 bytes", Request(FrameType::Find, longTitle), false, Expect::Silence, 0, 0},
        {"private message", send(token, window, kPrivateMessage), false, Expect::Status, ReplyType(FrameType::Send), 2},
        {"copy data posted", Request(FrameType::Post, EncodePost(postCopy)), false, Expect::Status, ReplyType(FrameType::Post), 2},
        {"record shorter than said", shortRecord, false, Expect::Status, ReplyType(FrameType::Send), 2},
        {"bytes after the body", postWithTail, false, Expect::Status, ReplyType(FrameType::Post), 2},
        {"data with a command", send(token, window, WM_COMMAND, "x"), false, Expect::Status, ReplyType(FrameType::Send), 2},
        {"wrong token", send(token + 1, window, WM_CLOSE), false, Expect::Status, ReplyType(FrameType::Send), 1},
        {"unknown handle", send(token, 0x7FFFFFFF, WM_CLOSE), false, Expect::Status, ReplyType(FrameType::Send), 1},
        {"child window", send(token, HandleValue(child.GetSafeHwnd()), WM_CLOSE), false, Expect::Status,
         ReplyType(FrameType::Send), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const RawReply raw = RawExchange(OwnSocket(), c.request, c.halfClose);
        ASSERT_TRUE(raw.connected);
        EXPECT_TRUE(raw.closedByListener);
        // The limit is below RawExchange's default of 3 seconds, so a listener that just lets the
        // client time out cannot pass.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        const ReadReply reply = ReadFrame(raw);
        if (c.expect == Expect::Silence) {
            EXPECT_TRUE(raw.bytes.empty());
            continue;
        }
        ASSERT_EQ(reply.type, c.replyType);
        const uint32_t status = c.replyType == ReplyType(FrameType::Send)
                                    ? static_cast<uint32_t>(ParseSendReply(reply.body).value_or(SendReply{}).status)
                                    : static_cast<uint32_t>(ParseStatusReply(reply.body).value_or(WireStatus::Done));
        EXPECT_EQ(status, c.status);
    }
    kvwin::test::PumpFor(50);   // anything queued for the windows would run now
    EXPECT_TRUE(target.Log().empty());
    EXPECT_TRUE(child.Log().empty());

    // The listener still serves a sound request afterwards.
    target.SetHandler([](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_COPYDATA) return false;
        // Gives 77 only when code, size and bytes all arrive intact, so the check at the end
        // covers the content and not just the delivery.
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        *result = record->dwData == 6 && record->cbData == 3 && std::memcmp(record->lpData, "abc", 3) == 0 ? 77 : 1;
        return true;
    });
    std::atomic<bool> done{false};
    ReadReply answer;
    // The exchange blocks until the reply comes, and the reply needs this thread to run the
    // window's handler. So another thread sends while this one pumps; sent from here, the request
    // would wait out its timeout.
    karvo::WorkerThread sender;
    sender.Start([&] {
        MessageRequest request;
        request.target = {token, window};
        request.message = WM_COPYDATA;
        request.dwData = 6;
        request.data = "abc";
        answer = ReadFrame(RawExchange(OwnSocket(), Request(FrameType::Send, EncodeSend(request))));
        // Set after answer is stored; the test reads answer only once it has seen done and joined
        // the thread.
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    sender.Join();
    const std::optional<SendReply> sent = ParseSendReply(answer.body);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, WireStatus::Done);
    EXPECT_EQ(sent->result, 77);
}

TEST_F(ListenerTest, APeerThatNeverFinishesItsRequestHoldsUpNobody) {
    RecordingWnd target;
    ASSERT_TRUE(target.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 100, 100, nullptr));
    const int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, OwnSocket().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Five bytes cover the magic and half of the version, so the 12-byte header stays incomplete
    // and the listener can neither answer nor refuse yet. The socket stays open during the search
    // that follows.
    ASSERT_EQ(::send(slow, "KVW1\x01", 5, MSG_NOSIGNAL), 5);
    const auto start = std::chrono::steady_clock::now();
    const ReadReply found = ReadFrame(RawExchange(OwnSocket(), Request(FrameType::Find, *EncodeFind(nullptr, L"Karvona 2012"))));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const std::optional<FindReply> search = ParseFindReply(found.body);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->windows.size(), 1u);
    ::close(slow);
}

// The descriptors the process holds.
size_t OpenDescriptors() {
    // Reading the folder takes a descriptor of its own, which is counted too. Each call adds that
    // same one, so comparing two counts still works.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(ListenerTest, FindAndIsWindowAreAnsweredWhileIdlePeersAndSendsToABusyWindowWait) {
    // The window's thread is this one, which handles nothing until the end: sends wait.
    RecordingWnd busy;
    ASSERT_TRUE(busy.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 100, 100, nullptr));
    const std::string find = Request(FrameType::Find, *EncodeFind(nullptr, L"Karvona 2012"));
    const std::optional<FindReply> first = ParseFindReply(ReadFrame(BoundedExchange(OwnSocket(), find, 3000)).body);
    ASSERT_TRUE(first && first->windows.size() == 1);
    const WindowRef window{first->token, first->windows[0].handle};
    // Taken before the crowd connects. The listener runs in this same process, so an accepted
    // connection costs two descriptors, one for each end: 128 peers can add up to 256.
    const size_t descriptorsBefore = OpenDescriptors();

    // 64 peers that connect and say nothing, then 64 that send to the busy window.
    std::vector<int> idle, senders;
    for (int i = 0; i < 64; ++i) {
        const int fd = kvwin::ipctest::ConnectTo(OwnSocket());
        if (fd >= 0) idle.push_back(fd);
    }
    MessageRequest nothing;
    nothing.target = window;
    nothing.message = WM_NULL;
    const std::string send = Request(FrameType::Send, EncodeSend(nothing));
    const auto connectDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // ConnectTo does not block and fails while the backlog is full, so the loop tries again every
    // 2 ms. The deadline keeps a listener that accepts nothing from hanging the test; the counts
    // below then report the shortfall.
    while (senders.size() < 64 && std::chrono::steady_clock::now() < connectDeadline) {
        const int fd = kvwin::ipctest::ConnectTo(OwnSocket());
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        ASSERT_EQ(::send(fd, send.data(), send.size(), MSG_NOSIGNAL), static_cast<ssize_t>(send.size()));
        senders.push_back(fd);
    }
    EXPECT_EQ(idle.size(), 64u);
    EXPECT_EQ(senders.size(), 64u);

    const auto start = std::chrono::steady_clock::now();
    // FIND and the IsWindow request after it get 1.5 seconds each, connecting included, which adds
    // up to the 3 seconds checked for both.
    const std::optional<FindReply> found = ParseFindReply(ReadFrame(BoundedExchange(OwnSocket(), find, 1500)).body);
    ASSERT_TRUE(found) << "no answer to FIND";
    EXPECT_EQ(found->windows.size(), 1u);
    const ReadReply exists = ReadFrame(BoundedExchange(OwnSocket(), Request(FrameType::IsWindow, EncodeWindowRef(window)), 1500));
    EXPECT_EQ(ParseIsWindowReply(exists.body), std::optional<bool>(true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));

    // Peers that hang up, idle or waiting for their send, give their descriptors back at
    // once, while the window is still busy.
    for (int fd : idle) ::close(fd);
    for (int fd : senders) ::close(fd);
    const auto hangUp = std::chrono::steady_clock::now();
    // The listener needs a moment to notice the closed clients, so the count is polled for up to 3
    // seconds. Nothing is pumped in this loop: were the release to depend on the window handling
    // its sends, the count would stay high. Two descriptors are allowed as slack.
    while (OpenDescriptors() > descriptorsBefore + 2 && std::chrono::steady_clock::now() - hangUp < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(OpenDescriptors(), descriptorsBefore + 2);

    // The window handles the sends nobody waits for, and the listener serves on.
    kvwin::test::PumpFor(200);
    const std::optional<FindReply> after = ParseFindReply(ReadFrame(BoundedExchange(OwnSocket(), find, 3000)).body);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->windows.size(), 1u);
}

// The processor time of the whole process so far, in milliseconds.
double ProcessCpuMs() {
    // Covers all threads, the listener's included, in user and system time. For example, 1 s and
    // 250000 µs count as 1250 ms.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const timeval times[] = {usage.ru_utime, usage.ru_stime};
    double ms = 0;
    for (const timeval& time : times) ms += time.tv_sec * 1000.0 + time.tv_usec / 1000.0;
    return ms;
}

// Uses up the descriptors, lets a peer connect, measures processor time during the shortage, then
// frees them and expects that same peer to be answered. No check that can end the test stands
// between lowering the limit and restoring it, because a failed ASSERT returns at once and would
// leave the low limit to later tests.
TEST_F(ListenerTest, APeerArrivingWhenNoDescriptorIsLeftWaitsWithoutSpinningAndIsServedLater) {
    RecordingWnd target;
    ASSERT_TRUE(target.CreateEx(0, L"#32770", L"Karvona 2012", WS_POPUP, 0, 0, 100, 100, nullptr));
    // The peer's socket comes first: once the limit is reached nothing more can be opened.
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    rlimit low = saved;
    // open returns the lowest free number, so those below probe are taken. The limit is one above
    // the highest number allowed: with probe at 20 it is 28, which leaves at most 21 to 27 to
    // fill.
    low.rlim_cur = static_cast<rlim_t>(probe) + 8;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers{probe};
    for (int fd; fillers.size() < 100000 && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
    // Saved at once, before connect and close can change errno. EMFILE shows that the limit ended
    // the loop, not the cap of 100000.
    const int fillError = errno;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, OwnSocket().c_str(), sizeof address.sun_path - 1);
    // Succeeds without an accept: the kernel queues the connection in the listener's backlog, and
    // the client's descriptor already exists.
    const bool connected = ::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const double cpuBefore = ProcessCpuMs();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const double cpuMs = ProcessCpuMs() - cpuBefore;
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
    for (int fd : fillers) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    ASSERT_EQ(fillError, EMFILE);
    ASSERT_TRUE(connected);
    // A thread that retries without pause would use close to 600 ms of processor time during the
    // 600 ms sleep, so half, about 300 ms, separates spinning from waiting.
    EXPECT_LT(cpuMs, wallMs / 2) << "the listener kept retrying a peer it had no descriptor for";
    // The request goes out only now, on the connection made during the shortage, so an answer
    // shows that the listener came back to it. ExchangeOn closes the peer's socket.
    const ReadReply found = ReadFrame(ExchangeOn(peer, Request(FrameType::Find, *EncodeFind(nullptr, L"Karvona 2012")), false, 10000));
    const std::optional<FindReply> search = ParseFindReply(found.body);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->windows.size(), 1u);
}

}  // namespace
