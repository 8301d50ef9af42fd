// One long link to the own KNS server: its socket, the lock that keeps each packet
// whole on it, and its reader. Shared by the client, the reader and the senders, so a
// reader that is still finishing a packet never outlives what it reads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/base_sock.h"
#include "core/windows_thread.h"
#include "karvo/event.h"

class RoomNetWork;

// The largest pushed body the link reads; the server does not size our buffers.
inline constexpr uint32_t kRoomPushBodyCap = 4u * 1024 * 1024;
// The largest text a pushed body may inflate to.
inline constexpr size_t kRoomNoticeInflateCap = 16u * 1024 * 1024;

struct LinkSession {
    explicit LinkSession(RoomNetWork& owner) : client(owner) {}
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    RoomNetWork& client;
    BaseSock socket;
    std::mutex sendLock;                     // held for each whole packet, and while the socket is replaced
    std::atomic<bool> closed{false};         // set once: closed on purpose or lost; nothing is reported after it
    karvo::Event closedEvent{karvo::Event::Reset::Manual};   // wakes the waits of the reader when closed
    std::unique_ptr<WindowsThread> reader;   // made under the client's m_linkLock; never replaced

    // Marks the link closed and wakes its waits; true for the call that closed it.
    bool MarkClosed();
    // The reader's rounds: a round runs only while the link is open.
    bool EnterRound();
    void LeaveRound();
    bool Busy();
    // Waits until no round runs (the link must be closed first).
    void WaitIdle();
    // Waits up to ms unless the link is closed; false when it was closed.
    bool Pause(int ms);

private:
    std::mutex m_roundLock;
    std::condition_variable m_roundEnded;
    int m_rounds = 0;   // guarded by m_roundLock
};
