#include "ipc/listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "ipc/frame_reader.h"
#include "ipc/request_rules.h"
#include "ipc/socket_io.h"
#include "ipc/wire_format.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"

namespace kvwin::ipc {

namespace {

using Clock = std::chrono::steady_clock;

// A peer has this long to deliver its whole request; the slot is then given back.
constexpr int kRequestArrivalMs = 5000;
// Connections whose request is being read. A new peer beyond them takes the place of the
// one that has waited longest without sending its request whole: a legitimate peer
// writes its request as it connects, so peers that only connect never lock others out.
constexpr size_t kConnectionCap = 64;
// SENDs whose window threads have not answered yet, apart from the above: a busy or modal
// window never holds a place that FIND and ISWINDOW need. Past this many, a SEND is
// refused at once.
constexpr size_t kPendingSendCap = 256;
// New peers taken from the backlog in one round, so that the round ends.
constexpr size_t kAcceptsPerRound = 4 * kConnectionCap;
constexpr int kListenBacklog = 64;
// A reply is small; a peer that takes none of it for this long is dropped.
constexpr int kReplyStallMs = 1000;
constexpr size_t kReadChunk = 64 * 1024;
// How long new peers are left in the backlog when a descriptor for them cannot be had.
constexpr int kAcceptRetryMs = 100;

int WaitMsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

}  // namespace

struct Listener::Connection {
    UniqueFd fd;   // closed early when the sender of a pending SEND hangs up
    FrameReader reader;
    Clock::time_point accepted;
    Clock::time_point deadline;
    // A SEND handed to a window thread: the record its procedure reads lives here until
    // the answer is in, whether or not its sender still waits.
    std::unique_ptr<DeferredSend> send;
    COPYDATASTRUCT copyData{};
    bool closed = false;
};

std::unique_ptr<Listener> Listener::Start(const std::string& socketPath, uint64_t token) {
    uint32_t nonce = 0;
    if (::getrandom(&nonce, sizeof nonce, 0) != sizeof nonce) return nullptr;
    const size_t slash = socketPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : socketPath.substr(0, slash);
    char name[64];
    std::snprintf(name, sizeof name, "/.w-%d-%08x.new", static_cast<int>(::getpid()), nonce);
    const std::string temporary = folder + name;

    sockaddr_un address{};
    socklen_t length = 0;
    if (!MakeAddress(temporary, &address, &length) || socketPath.size() >= sizeof address.sun_path) return nullptr;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) return nullptr;
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return nullptr;
    // Replaces a socket of ours left by a crashed process that had our pid before.
    if (::chmod(temporary.c_str(), 0600) != 0 || ::listen(fd.Get(), kListenBacklog) != 0 ||
        ::rename(temporary.c_str(), socketPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return nullptr;
    }
    UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (wake.Get() < 0) {
        ::unlink(socketPath.c_str());
        return nullptr;
    }
    std::unique_ptr<Listener> listener(new Listener(fd.Release(), wake.Release(), socketPath, token));
    if (!listener->m_thread.Start([raw = listener.get()] { raw->Run(); })) {
        ::unlink(socketPath.c_str());
        return nullptr;
    }
    return listener;
}

Listener::Listener(int listenFd, int wakeFd, std::string path, uint64_t token)
    : m_listenFd(listenFd), m_wakeFd(wakeFd), m_path(std::move(path)), m_token(token), m_readBuffer(kReadChunk) {}

Listener::~Listener() {
    Stop();
    ::close(m_listenFd);
    ::close(m_wakeFd);
}

void Listener::Stop() {
    if (!m_thread.Started()) return;
    if (!m_stopping.exchange(true)) {
        // Peers stop finding this process before its windows stop answering.
        ::unlink(m_path.c_str());
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
    kvwin::JoinServingSends(m_thread);
}

void Listener::Run() {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    while (!m_stopping.load(std::memory_order_acquire)) {
        fds.clear();
        polled.clear();
        fds.push_back({m_wakeFd, POLLIN, 0});
        const Clock::time_point start = Clock::now();
        fds.push_back({start >= m_acceptPausedUntil ? m_listenFd : -1, POLLIN, 0});
        Clock::time_point nearest = start + std::chrono::seconds(60);
        if (start < m_acceptPausedUntil) nearest = m_acceptPausedUntil;
        for (const auto& connection : m_connections) {
            if (connection->send) {
                // Waiting for its window: only a hang-up of its sender is looked for.
                if (connection->fd.Get() < 0) continue;
                fds.push_back({connection->fd.Get(), 0, 0});
            } else {
                fds.push_back({connection->fd.Get(), POLLIN, 0});
                nearest = std::min(nearest, connection->deadline);
            }
            polled.push_back(connection.get());
        }
        int ready;
        do {
            ready = ::poll(fds.data(), fds.size(), WaitMsUntil(nearest));
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) break;
        if (fds[0].revents) {
            uint64_t count;
            (void)!::read(m_wakeFd, &count, sizeof count);
        }
        ReplyToAnsweredSends();
        if (fds[1].revents) AcceptPeers();
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < polled.size(); ++i) {
            Connection& connection = *polled[i];
            if (connection.closed) continue;
            const short events = fds[i + 2].revents;
            if (connection.send) {
                // The send stays with its window until answered; its descriptor goes now.
                if (events & (POLLHUP | POLLERR | POLLNVAL)) connection.fd = UniqueFd();
            } else if (events) {
                ReadRequest(connection);
            } else if (now >= connection.deadline) {
                Close(connection);   // a request that never arrived whole
            }
        }
        DropClosed();
    }
    // Sends handed to window threads still point into their connections: the answers are
    // waited for (the destructor of each pending send does), then everything closes.
    m_connections.clear();
}

size_t Listener::CountReading() const {
    size_t reading = 0;
    for (const auto& connection : m_connections) reading += !connection->closed && !connection->send;
    return reading;
}

void Listener::ShedLongestIdle() {
    Connection* longest = nullptr;
    for (const auto& connection : m_connections) {
        if (connection->closed || connection->send) continue;
        if (!longest || connection->accepted < longest->accepted) longest = connection.get();
    }
    if (longest) Close(*longest);
}

void Listener::AcceptPeers() {
    size_t reading = CountReading();
    for (size_t accepted = 0; accepted < kAcceptsPerRound; ++accepted) {
        UniqueFd fd(::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd.Get() < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // The peer stays readable on the listening socket, so polling it again at once
            // would spin until a descriptor is free.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                m_acceptPausedUntil = Clock::now() + std::chrono::milliseconds(kAcceptRetryMs);
            }
            return;
        }
        // Only processes of our own user talk to our windows.
        if (!PeerIsOurUser(fd.Get())) continue;
        if (reading >= kConnectionCap) {
            ShedLongestIdle();
            --reading;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = std::move(fd);
        connection->accepted = Clock::now();
        connection->deadline = connection->accepted + std::chrono::milliseconds(kRequestArrivalMs);
        Connection& added = *connection;
        m_connections.push_back(std::move(connection));
        ++reading;
        // Its request is most often there already: answered before anybody can shed it.
        ReadRequest(added);
        if (added.closed || added.send) --reading;
    }
}

void Listener::ReadRequest(Connection& connection) {
    for (;;) {
        const ssize_t got = ::recv(connection.fd.Get(), m_readBuffer.data(), m_readBuffer.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) {
            Close(connection);   // gone before its request was whole
            return;
        }
        connection.reader.Feed(m_readBuffer.data(), static_cast<size_t>(got));
        switch (connection.reader.GetState()) {
        case FrameReader::State::NeedMore:
            continue;
        case FrameReader::State::Bad:
            Close(connection);
            return;
        case FrameReader::State::Complete:
            // One request per connection: whatever follows it is not read.
            Dispatch(connection);
            return;
        }
    }
}

void Listener::Dispatch(Connection& connection) {
    const std::string_view body = connection.reader.Body();
    switch (static_cast<FrameType>(connection.reader.Type())) {
    case FrameType::Find:
        // A malformed search gets no answer at all: it has no status to carry one.
        if (const std::optional<FindRequest> request = ParseFind(body)) {
            Reply(connection, ReplyType(FrameType::Find), EncodeFindReply(AnswerFind(*request, m_token)));
        }
        break;
    case FrameType::IsWindow:
        if (const std::optional<WindowRef> ref = ParseWindowRef(body)) {
            Reply(connection, ReplyType(FrameType::IsWindow), EncodeIsWindowReply(ServedWindow(*ref, m_token) != nullptr));
        }
        break;
    case FrameType::Send:
        StartSend(connection);
        return;   // answered later, or already by StartSend
    case FrameType::Post: {
        const std::optional<MessageRequest> request = ParsePost(body);
        Reply(connection, ReplyType(FrameType::Post),
              EncodeStatusReply(request ? PostFromPeer(*request, m_token) : WireStatus::Refused));
        break;
    }
    case FrameType::Activate: {
        const std::optional<WindowRef> ref = ParseWindowRef(body);
        Reply(connection, ReplyType(FrameType::Activate),
              EncodeStatusReply(ref ? ActivateFromPeer(*ref, m_token) : WireStatus::Refused));
        break;
    }
    }
    Close(connection);
}

void Listener::StartSend(Connection& connection) {
    const std::optional<MessageRequest> request = ParseSend(connection.reader.Body());
    SendReply refusal{WireStatus::Refused, 0};
    if (CountPendingSends() >= kPendingSendCap) {
        Reply(connection, ReplyType(FrameType::Send), EncodeSendReply(refusal));
        Close(connection);
        return;
    }
    const HWND hwnd = request && MaySendAcross(request->message) ? ServedWindow(request->target, m_token) : nullptr;
    if (request && MaySendAcross(request->message) && !hwnd) refusal.status = WireStatus::NoWindow;
    // Only a record that was asked for crosses; no pointer of a peer's means anything here.
    if (hwnd && (request->message == WM_COPYDATA || request->data.empty())) {
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        if (request->message == WM_COPYDATA) {
            connection.copyData.dwData = static_cast<ULONG_PTR>(request->dwData);
            connection.copyData.cbData = static_cast<DWORD>(request->data.size());
            connection.copyData.lpData = request->data.empty() ? nullptr : const_cast<char*>(request->data.data());
            lParam = reinterpret_cast<LPARAM>(&connection.copyData);
        } else if (request->message == WM_COMMAND) {
            wParam = static_cast<WPARAM>(request->wParam);
        }
        connection.send = std::make_unique<DeferredSend>();
        if (connection.send->Start(hwnd, request->message, wParam, lParam, m_wakeFd)) return;
        connection.send.reset();
        refusal.status = WireStatus::NoWindow;   // its thread ended in between
    }
    Reply(connection, ReplyType(FrameType::Send), EncodeSendReply(refusal));
    Close(connection);
}

size_t Listener::CountPendingSends() const {
    size_t pending = 0;
    for (const auto& connection : m_connections) pending += connection->send != nullptr;
    return pending;
}

void Listener::ReplyToAnsweredSends() {
    for (const auto& connection : m_connections) {
        if (!connection->send || !connection->send->Answered()) continue;
        const SendReply reply{WireStatus::Done, static_cast<int64_t>(connection->send->Result())};
        connection->send.reset();
        // A sender that gave up (its time-out, or its end) just misses the answer.
        if (connection->fd.Get() >= 0) Reply(*connection, ReplyType(FrameType::Send), EncodeSendReply(reply));
        Close(*connection);
    }
}

void Listener::Reply(Connection& connection, uint16_t type, const std::string& body) {
    WriteAll(connection.fd.Get(), MakeFrame(type, body), kReplyStallMs);
}

void Listener::Close(Connection& connection) {
    connection.closed = true;
    connection.fd = UniqueFd();
}

void Listener::DropClosed() {
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const std::unique_ptr<Connection>& connection) { return connection->closed; }),
                        m_connections.end());
}

}  // namespace kvwin::ipc
