// Records every call of a NetCallback for tests: the arguments, the thread it ran on,
// and a copy of the data made inside the call by a per-test decoder (the data is
// valid only during the call).
#pragma once

#include <any>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

struct RecordedCall {
    int count = 0;
    int event = 0;
    int result = 0;
    bool hadData = false;
    std::any data;   // what the decoder copied
    std::thread::id thread;
};

class CallbackRecorder {
public:
    using Decoder = std::function<std::any(void* data, int count, int event, int result)>;

    // The callback to hand to the library; it records into Instance().
    static int Callback(void* data, int count, int event, int result);
    static CallbackRecorder& Instance();

    void Reset();
    void SetDecoder(Decoder decoder);
    // Waits until at least n calls arrived; false on time-out.
    bool WaitFor(size_t n, int timeoutMs = 20000);
    std::vector<RecordedCall> Calls();
    size_t Count();

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<RecordedCall> m_calls;   // guarded by m_lock
    Decoder m_decoder;                   // guarded by m_lock
};

// A decoder that copies a std::vector<Record> handed as data.
template <typename Record>
CallbackRecorder::Decoder VectorDecoder() {
    return [](void* data, int, int, int) -> std::any {
        if (!data) return {};
        return *static_cast<std::vector<Record>*>(data);
    };
}

}  // namespace testing_support
