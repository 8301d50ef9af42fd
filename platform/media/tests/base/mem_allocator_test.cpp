/*
 * Takes the allocator through its life: set properties, commit, hand out samples, decommit, and
 * set properties again once every sample is back. Waiting calls run on a second thread, with a
 * short timeout to show that they block and a long one to show that they wake. Samples are
 * released by hand, since each one still held keeps its buffer out of the pool.
 */
#include "karvo/media/mem_allocator.h"

#include <gtest/gtest.h>

#include <future>

using karvo::media::MemAllocator;

namespace {
ALLOCATOR_PROPERTIES Props(long buffers, long size, long align = 16) { return {buffers, size, align, 0}; }
}  // namespace

TEST(MemAllocator, HandsOutPooledBuffersAndWaitsWhileAllAreInUse) {
    IMemAllocator* allocator = MemAllocator::Create();
    ALLOCATOR_PROPERTIES request = Props(2, 1000, 64), actual{};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    IMediaSample* a = nullptr;
    // Setting the properties is not enough: buffers are handed out only after Commit.
    EXPECT_EQ(allocator->GetBuffer(&a, nullptr, nullptr, 0), MEDIA_E_NOT_COMMITTED);
    ASSERT_EQ(allocator->Commit(), S_OK);
    IMediaSample* b = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&a, nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(allocator->GetBuffer(&b, nullptr, nullptr, 0), S_OK);
    uint8_t* bytes = nullptr;
    a->GetPointer(&bytes);
    // The request asked for 64-byte alignment, so the address must be a multiple of 64.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 64, 0u);
    EXPECT_EQ(a->GetSize(), 1000);

    IMediaSample* c = nullptr;
    // With both buffers out, AM_GBF_NOWAIT reports a timeout at once where the plain call below
    // blocks.
    EXPECT_EQ(allocator->GetBuffer(&c, nullptr, nullptr, AM_GBF_NOWAIT), MEDIA_E_TIMEOUT);
    auto waiter = std::async(std::launch::async, [&] { return allocator->GetBuffer(&c, nullptr, nullptr, 0); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Flags and times do not survive a trip through the pool.
    REFERENCE_TIME start = 5, stop = 6;
    a->SetTime(&start, &stop);
    a->SetDiscontinuity(1);
    // Puts the only free buffer back, so the waiter's sample c reuses it and would show any time
    // or flag left over from a.
    a->Release();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiter.get(), S_OK);
    EXPECT_EQ(c->IsDiscontinuity(), S_FALSE);
    EXPECT_EQ(c->GetTime(&start, &stop), MEDIA_E_SAMPLE_TIME_NOT_SET);

    // Properties cannot change under outstanding samples.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), MEDIA_E_ALREADY_COMMITTED);
    // Decommit does not take back b and c, so the refusal changes from already committed to
    // buffers outstanding, and setting properties works only after both are released.
    allocator->Decommit();
    EXPECT_EQ(allocator->SetProperties(&request, &actual), MEDIA_E_BUFFERS_OUTSTANDING);
    b->Release();
    c->Release();
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    allocator->Release();
}

TEST(MemAllocator, DecommitWakesAWaitingGetBuffer) {
    IMemAllocator* allocator = MemAllocator::Create();
    ALLOCATOR_PROPERTIES request = Props(1, 64), actual{};
    allocator->SetProperties(&request, &actual);
    allocator->Commit();
    IMediaSample* held = nullptr;
    // Takes the only buffer, so the next GetBuffer has to wait.
    allocator->GetBuffer(&held, nullptr, nullptr, 0);
    IMediaSample* waited = nullptr;
    auto waiter = std::async(std::launch::async, [&] { return allocator->GetBuffer(&waited, nullptr, nullptr, 0); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    // No buffer comes free here: the waiter is woken by the decommit alone and must leave with an
    // error and no sample.
    allocator->Decommit();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiter.get(), MEDIA_E_NOT_COMMITTED);
    EXPECT_EQ(waited, nullptr);
    // An outstanding sample keeps the allocator's memory alive past the last reference.
    allocator->Release();
    uint8_t* bytes = nullptr;
    held->GetPointer(&bytes);
    // Writes the last of the 64 bytes, so the whole buffer must still be there after the
    // allocator's reference is gone.
    bytes[63] = 1;
    held->Release();
}

TEST(MemAllocator, RefusesRequestsPastItsCaps) {
    IMemAllocator* allocator = MemAllocator::Create();
    struct Case {
        ALLOCATOR_PROPERTIES request;
        HRESULT expected;
    };
    // The first size breaks a lower bound, the alignment and prefix cases break their own rules,
    // and 60 buffers of 0x7FFFFFFF bytes come to about 128 GB, a total that does not fit in 32
    // bits.
    const Case cases[] = {
        {Props(0, 100), E_INVALIDARG},
        {Props(2, 0), E_INVALIDARG},
        {Props(2, -5), E_INVALIDARG},
        {Props(2, 100, 3), E_INVALIDARG},                 // alignment not a power of two
        {Props(60, 0x7FFFFFFF), E_OUTOFMEMORY},           // past the byte cap
        {{2, 100, 1, -1}, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        ALLOCATOR_PROPERTIES request = c.request, actual{};
        EXPECT_EQ(allocator->SetProperties(&request, &actual), c.expected) << c.request.cbBuffer;
    }
    // Too many buffers is no error: the count is cut to the cap, so a caller must go by actual and
    // not by its request.
    ALLOCATOR_PROPERTIES many = Props(1000, 16), actual{};
    ASSERT_EQ(allocator->SetProperties(&many, &actual), S_OK);
    EXPECT_EQ(actual.cBuffers, karvo::media::kMaxAllocatorBuffers);
    allocator->Release();
}
