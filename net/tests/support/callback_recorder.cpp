/*
 * Collects the service's callbacks so that a test can wait for them and inspect them from its own
 * thread. Callback is a plain function without a context argument, so it stores into the single
 * shared recorder, and calls from earlier tests stay there until Reset. One mutex guards the calls
 * and the decoder.
 */
#include "support/callback_recorder.h"

#include <chrono>

namespace testing_support {

CallbackRecorder& CallbackRecorder::Instance() {
    static CallbackRecorder recorder;
    return recorder;
}

int CallbackRecorder::Callback(void* data, int count, int event, int result) {
    CallbackRecorder& self = Instance();
    Decoder decoder;
    {
        // The decoder is copied out and run without the lock, because a decoder that used the
        // recorder itself would block on the mutex held here.
        std::lock_guard<std::mutex> guard(self.m_lock);
        decoder = self.m_decoder;
    }
    RecordedCall call;
    call.count = count;
    call.event = event;
    call.result = result;
    call.hadData = data != nullptr;
    call.thread = std::this_thread::get_id();
    if (decoder) call.data = decoder(data, count, event, result);
    {
        std::lock_guard<std::mutex> guard(self.m_lock);
        self.m_calls.push_back(std::move(call));
    }
    self.m_arrived.notify_all();
    return 0;
}

void CallbackRecorder::Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
    m_decoder = nullptr;
}

void CallbackRecorder::SetDecoder(Decoder decoder) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_decoder = std::move(decoder);
}

bool CallbackRecorder::WaitFor(size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_calls.size() >= n; });
}

std::vector<RecordedCall> CallbackRecorder::Calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

size_t CallbackRecorder::Count() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls.size();
}

}  // namespace testing_support
