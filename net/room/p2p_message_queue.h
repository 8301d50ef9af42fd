// The bounded queue between a P2P channel's receive thread and its dispatch thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "core/sock_addr.h"

// A first-in-first-out queue of received datagrams with a fixed number of places. Push
// waits for a free place and Pop for an item, each up to the wait given at construction
// (1,500 ms); the datagram buffers are recycled, so a steady stream allocates nothing.
class CMessageDequeue {
public:
    static constexpr int kDefaultWaitMs = 1500;
    // Every buffer holds a whole datagram and one byte more.
    static constexpr int kBufferBytes = 589;

    struct QueueItem {
        std::unique_ptr<uint8_t[]> buffer;   // kBufferBytes
        int length = 0;                      // bytes received
        SockAddr from{};                     // where they came from
    };

    explicit CMessageDequeue(int waitMs = kDefaultWaitMs) : m_waitMs(waitMs) {}

    // Sets the number of places once; true when created now or already, false for 0.
    bool SetSemMaxSize(int limit);
    // False when the queue was not created, stayed full for the whole wait, or pushes are
    // held off; the item is then left with the caller.
    bool Push(QueueItem& item);
    // False when nothing came within the wait or the queue was closed.
    bool Pop(QueueItem& out);
    size_t Size();

    // While set, Push fails at once and a waiting Push returns: the receive thread must
    // not hang on a full queue while its channel stops.
    void HoldOffPushes(bool holdOff);
    // Wakes every wait for good; used when the channel goes away.
    void Close();
    // Waits up to ms, or until an item arrives or the queue closes (the dispatch pause).
    void Pause(int ms);

    std::unique_ptr<uint8_t[]> TakeBuffer();
    void GiveBack(std::unique_ptr<uint8_t[]> buffer);

private:
    const int m_waitMs;
    std::mutex m_mutex;
    std::condition_variable m_enques;                      // a place became free
    std::condition_variable m_deques;                      // an item arrived
    std::deque<QueueItem> m_items;                         // guarded by m_mutex
    std::vector<std::unique_ptr<uint8_t[]>> m_spare;       // guarded by m_mutex; at most m_limit
    size_t m_limit = 0;                                    // guarded by m_mutex; 0 until created
    bool m_holdOffPushes = false;                          // guarded by m_mutex
    bool m_closed = false;                                 // guarded by m_mutex
};
