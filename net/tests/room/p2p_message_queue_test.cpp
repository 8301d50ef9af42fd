/*
 * Exercises the bounded queue that passes datagram buffers between threads. A queue is built with
 * a wait in milliseconds and becomes usable once SetSemMaxSize has given it a limit. Push and Pop
 * then wait at most that long for room or for an item, and another thread can end the wait early
 * with HoldOffPushes or Close.
 */
#include "room/p2p_message_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Borrows a buffer from the queue and tags the item by its length, which is how the tests
// recognise it.
CMessageDequeue::QueueItem Item(CMessageDequeue& queue, int length) {
    CMessageDequeue::QueueItem item;
    item.buffer = queue.TakeBuffer();
    item.length = length;
    return item;
}

}  // namespace

TEST(CMessageDequeue, IsCreatedOnceWithAPositiveLimit) {
    CMessageDequeue queue(10);
    CMessageDequeue::QueueItem item = Item(queue, 1);
    // A refused push leaves the item usable, as the same one is pushed again below.
    EXPECT_FALSE(queue.Push(item));   // not created yet
    EXPECT_FALSE(queue.SetSemMaxSize(0));
    EXPECT_TRUE(queue.SetSemMaxSize(2));
    EXPECT_TRUE(queue.SetSemMaxSize(5));   // already made: the first limit stays
    EXPECT_TRUE(queue.Push(item));
    CMessageDequeue::QueueItem second = Item(queue, 2);
    EXPECT_TRUE(queue.Push(second));
    CMessageDequeue::QueueItem third = Item(queue, 3);
    // With the limit of 5 this would fit; the refusal shows that 2 still holds.
    EXPECT_FALSE(queue.Push(third));
}

TEST(CMessageDequeue, HandsItemsOutInOrderAndWaitsOnlyAsLongAsItsWait) {
    CMessageDequeue queue(30);
    ASSERT_TRUE(queue.SetSemMaxSize(3));
    for (int length : {1, 2, 3}) {
        CMessageDequeue::QueueItem item = Item(queue, length);
        ASSERT_TRUE(queue.Push(item));
    }
    auto start = Clock::now();
    CMessageDequeue::QueueItem extra = Item(queue, 4);
    EXPECT_FALSE(queue.Push(extra));   // full for the whole wait
    // Five milliseconds below the wait of 30, to allow for timer rounding.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25));
    for (int length : {1, 2, 3}) {
        CMessageDequeue::QueueItem out;
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out.length, length);
        // The buffer was taken from the queue and is moved back once the item has been read.
        queue.GiveBack(std::move(out.buffer));
    }
    CMessageDequeue::QueueItem none;
    EXPECT_FALSE(queue.Pop(none));
}

TEST(CMessageDequeue, LetsAStoppingChannelWakeItsWaits) {
    // The wait of 5 seconds is far above the 2 allowed below, so only a real wake-up can pass.
    CMessageDequeue queue(5000);
    ASSERT_TRUE(queue.SetSemMaxSize(1));
    CMessageDequeue::QueueItem first = Item(queue, 1);
    ASSERT_TRUE(queue.Push(first));

    auto start = Clock::now();
    std::thread holdOff([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.HoldOffPushes(true);
    });
    CMessageDequeue::QueueItem blocked = Item(queue, 2);
    EXPECT_FALSE(queue.Push(blocked));
    holdOff.join();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    // Lifts the hold again before the second half of the test.
    queue.HoldOffPushes(false);

    CMessageDequeue::QueueItem out;
    // Empties the queue, so that the next Pop has to wait until Close() wakes it.
    ASSERT_TRUE(queue.Pop(out));
    start = Clock::now();
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Close();
    });
    EXPECT_FALSE(queue.Pop(out));
    closer.join();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
}
