// The song-data cache on the window thread: requests, retries, and finished fetches moved
// into the cache.
#include <algorithm>

#include "kvwin/queue.h"
#include "micfetch/task_manager.h"
#include "player/main_dialog_messages.h"
#include "player/song_data_cache.h"

namespace {

CTaskMicFetch* FindIn(const std::list<CTaskMicFetch*>& tasks, const std::wstring& key) {
    for (CTaskMicFetch* task : tasks) {
        if (task->SongKey() == key) return task;
    }
    return nullptr;
}

}  // namespace

CCacheMicData::CCacheMicData() : CCacheMicData(CreateTaskManager()) {}

CCacheMicData::CCacheMicData(CTaskManager* manager) : m_manager(manager) {
    if (m_manager != nullptr) m_manager->Start();
}

CCacheMicData::~CCacheMicData() {
    if (m_manager != nullptr) {
        m_manager->Stop();
        DestroyTaskManager(m_manager);
        m_manager = nullptr;
    }
    for (CTaskMicFetch* task : m_cache) delete task;
    m_cache.clear();
    // A fetch that outlived the manager's wait keeps its task until its OnEnd.
    for (CTaskMicFetch* task : m_pending) {
        if (!task->HandOverToWorker()) delete task;
    }
    m_pending.clear();
}

CTaskMicFetch* CCacheMicData::FindCached(const std::wstring& key) const { return FindIn(m_cache, key); }

CTaskMicFetch* CCacheMicData::FindPending(const std::wstring& key) const { return FindIn(m_pending, key); }

bool CCacheMicData::IsCached(const CTaskMicFetch* task) const {
    return std::find(m_cache.begin(), m_cache.end(), task) != m_cache.end();
}

void CCacheMicData::Hand(CTaskMicFetch* task) {
    m_pending.push_back(task);
    if (m_manager != nullptr) m_manager->AddTask(task, 0);
    else task->OnEnd();   // nothing can fetch: the song fails at once and the retry question comes
}

int CCacheMicData::Request(const std::wstring& key, HWND window) {
    CTaskMicFetch* known = FindCached(key);
    if (known == nullptr) known = FindPending(key);
    if (known != nullptr) {
        ++known->m_nUseCount;
        return 1;
    }
    Hand(new CTaskMicFetch(key, window, UM_SONG_DATA_FETCHED));
    return 1;
}

void CCacheMicData::Retry(const std::wstring& key) {
    CTaskMicFetch* task = FindCached(key);
    if (task == nullptr) return;
    m_cache.remove(task);
    // Cleared before the worker sees the task again: with the old flag the task would move
    // into the cache while its new fetch replaces the bytes there.
    task->ClearDone();
    Hand(task);
}

void CCacheMicData::Release(const std::wstring& key) {
    CTaskMicFetch* task = FindCached(key);
    if (task == nullptr) task = FindPending(key);
    if (task != nullptr) --task->m_nUseCount;
}

void CCacheMicData::OnTaskDone() {
    if (m_cache.size() >= kCacheLimit) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            if ((*it)->m_nUseCount <= 0) {
                delete *it;
                it = m_cache.erase(it);
            } else {
                ++it;
            }
        }
        if (m_cache.size() >= kCacheLimit) return;
    }
    while (!m_pending.empty() && m_cache.size() < kCacheLimit) {
        CTaskMicFetch* front = m_pending.front();
        if (!front->IsDone()) break;
        m_pending.pop_front();
        m_cache.push_back(front);
    }
}
