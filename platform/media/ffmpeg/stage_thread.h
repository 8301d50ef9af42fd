// One stage of the video writer on a thread of its own. The caller takes a free item of a
// small pool, fills it and queues it; the thread does the stage's work on each item in
// turn and frees it. So the writer's caller copies a picture while the stage after it
// converts the last one and the stage after that encodes the one before, and none runs
// more than a pool ahead of the next.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "karvo/media/graph_interfaces.h"

namespace karvo::media {

template <class Item>
class StageThread {
public:
    // The stage's work on one item; null: the end, after every item queued before it. A
    // failure stops the work but not the thread, which frees what is still queued undone.
    using Work = std::function<HRESULT(Item* item)>;

    StageThread() = default;
    ~StageThread() { Finish(); }
    StageThread(const StageThread&) = delete;
    StageThread& operator=(const StageThread&) = delete;

    // Takes the pool and starts the thread. One caller at a time uses the rest.
    HRESULT Start(std::vector<std::unique_ptr<Item>> pool, Work work) {
        if (m_thread.joinable() || pool.empty()) return E_UNEXPECTED;
        m_pool = std::move(pool);
        for (auto& item : m_pool) m_free.push_back(item.get());
        m_work = std::move(work);
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    // S_OK with a free item; else the work's failure, or E_UNEXPECTED when not running.
    HRESULT TakeFree(Item** item) {
        *item = nullptr;
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_thread.joinable()) return E_UNEXPECTED;
        // An item not free is queued, and the thread works the queue down (undone once it
        // failed) until the end, which only Finish queues: this wait always ends.
        m_changed.wait(lock, [this] { return !m_free.empty() || FAILED(m_failure); });
        if (FAILED(m_failure)) return m_failure;
        *item = m_free.back();
        m_free.pop_back();
        return S_OK;
    }

    // Queues an item of TakeFree's, filled.
    void Queue(Item* item) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queued.push_back(item);
        }
        m_changed.notify_all();
    }

    // Frees an item of TakeFree's unqueued.
    void GiveBack(Item* item) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_free.push_back(item);
        }
        m_changed.notify_all();
    }

    // Queues the end, waits until the thread has done everything queued before it and
    // joins it; the work's first failure, else S_OK (again on later calls).
    HRESULT Finish() {
        if (m_thread.joinable()) {
            Queue(nullptr);
            m_thread.join();
        }
        return Failure();
    }

    HRESULT Failure() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_failure;
    }

private:
    void Run() {
        for (;;) {
            Item* item = nullptr;
            bool failed = false;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [this] { return !m_queued.empty(); });
                item = m_queued.front();
                m_queued.pop_front();
                failed = FAILED(m_failure);
            }
            const HRESULT hr = failed ? S_OK : m_work(item);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (FAILED(hr) && SUCCEEDED(m_failure)) m_failure = hr;
                if (item) m_free.push_back(item);
            }
            m_changed.notify_all();
            if (!item) return;
        }
    }

    std::vector<std::unique_ptr<Item>> m_pool;   // set before the thread starts
    Work m_work;                                 // used by the thread only
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Item*> m_queued;                  // guarded by m_lock; null: the end
    std::vector<Item*> m_free;                   // guarded by m_lock
    HRESULT m_failure = S_OK;                    // guarded by m_lock
    std::thread m_thread;                        // started and joined by the caller
};

}  // namespace karvo::media
