// This process's end of the messages between processes: a Unix socket in the runtime
// folder and one thread that accepts peers of our user, reads one request frame per
// connection and answers it. FIND, ISWINDOW, POST and ACTIVATE are answered at once; a
// SEND goes to the window's thread and is answered when that thread has handled it,
// while the thread goes on serving other connections. Neither peers that connect and say
// nothing nor SENDs waiting for a busy window keep FIND and ISWINDOW from being answered.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "karvo/worker_thread.h"

namespace kvwin::ipc {

class Listener {
public:
    // Listens at socketPath. The socket is made under a temporary name, given mode 0600
    // and renamed into place, so no peer meets it before it accepts (a peer that finds a
    // socket refusing takes it for a crashed process's and removes it). Null on failure.
    static std::unique_ptr<Listener> Start(const std::string& socketPath, uint64_t token);

    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Ends the thread once the sends it handed to window threads are answered (the
    // caller answers sends addressed to it meanwhile) and removes the socket.
    void Stop();

    uint64_t Token() const { return m_token; }
    const std::string& Path() const { return m_path; }

private:
    struct Connection;

    Listener(int listenFd, int wakeFd, std::string path, uint64_t token);
    void Run();
    void AcceptPeers();
    // Connections still reading their request, and SENDs waiting for their windows.
    size_t CountReading() const;
    size_t CountPendingSends() const;
    // Closes the connection that has waited longest without a whole request.
    void ShedLongestIdle();
    void ReadRequest(Connection& connection);
    void Dispatch(Connection& connection);
    void StartSend(Connection& connection);
    // Replies to the SENDs whose windows have answered.
    void ReplyToAnsweredSends();
    void Reply(Connection& connection, uint16_t type, const std::string& body);
    void Close(Connection& connection);
    void DropClosed();

    const int m_listenFd;
    const int m_wakeFd;   // eventfd: written by Stop and by window threads answering a SEND
    const std::string m_path;
    const uint64_t m_token;
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<Connection>> m_connections;   // the listener thread's only
    std::vector<uint8_t> m_readBuffer;                        // the listener thread's only
    // While the process is out of descriptors, new peers wait in the backlog until then
    // (the listener thread's only).
    std::chrono::steady_clock::time_point m_acceptPausedUntil{};
    karvo::WorkerThread m_thread;
};

}  // namespace kvwin::ipc
