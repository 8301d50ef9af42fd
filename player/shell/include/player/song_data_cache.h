// The song-data cache: song files fetched in the background on a MicFetch worker, one
// task per song, up to 20 kept in memory for the main dialog to start songs from. The
// tasks run and end on the worker; everything else runs on the main dialog's thread.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "kvwin/types.h"
#include "micfetch/base_task.h"

class CTaskManager;

// The fetch of one song's file. The cache owns it; the worker runs it.
class CTaskMicFetch : public CBaseTask {
public:
    CTaskMicFetch(std::wstring songKey, HWND target, UINT message);
    CTaskMicFetch(const CTaskMicFetch&) = delete;
    CTaskMicFetch& operator=(const CTaskMicFetch&) = delete;

    // Records that the worker took the task (the owner must then keep it until OnEnd).
    int OnBegin() override;
    // Sets the done flag, then posts the message (wParam the task, lParam 1 with data).
    int OnEnd() override;
    // Asks the song service for the file and keeps a copy when it passes the checksum.
    int Run() override;
    int Cancel() override { return 0; }
    virtual ~CTaskMicFetch();

    const std::wstring& SongKey() const { return m_songKey; }
    // Read by the window thread only while the task is cached (its fetch has ended).
    const unsigned char* Data() const { return m_data.get(); }
    std::int64_t DataLength() const { return m_dataLength; }
    bool HoldsData() const { return m_data != nullptr; }

    bool IsDone();
    // Before the task is handed to the worker again.
    void ClearDone();
    // The cache is going: true when the worker is running the task, which then deletes
    // itself at the end of OnEnd; false when the caller may delete it.
    bool HandOverToWorker();

    int m_nUseCount = 1;   // window thread only

private:
    const std::wstring m_songKey;
    const HWND m_target;
    const UINT m_message;
    std::unique_ptr<unsigned char[]> m_data;   // written by Run before the done flag is set
    std::int64_t m_dataLength = 0;

    std::mutex m_lock;
    bool m_begun = false;      // guarded by m_lock
    bool m_done = false;       // guarded by m_lock
    bool m_orphaned = false;   // guarded by m_lock
};

class CCacheMicData {
public:
    static constexpr size_t kCacheLimit = 20;

    // Makes and starts the task manager.
    CCacheMicData();
    // Starts and keeps the given manager (made by CreateTaskManager); with none, every
    // fetch fails at once.
    explicit CCacheMicData(CTaskManager* manager);
    // Stops the manager (waiting for a running fetch up to its bound) and deletes every
    // task; one the worker still runs deletes itself when it ends.
    ~CCacheMicData();
    CCacheMicData(const CCacheMicData&) = delete;
    CCacheMicData& operator=(const CCacheMicData&) = delete;

    CTaskMicFetch* FindCached(const std::wstring& key) const;
    CTaskMicFetch* FindPending(const std::wstring& key) const;
    bool IsCached(const CTaskMicFetch* task) const;
    // A song already cached or being fetched gets one more use; else a new fetch. 1.
    int Request(const std::wstring& key, HWND window);
    // A cached song is fetched again; it keeps its use count and its identity.
    void Retry(const std::wstring& key);
    // One use fewer of a song cached or being fetched, for a queued entry that goes
    // without its song having played.
    void Release(const std::wstring& key);
    // Moves finished tasks into the cache while it has room, making room first from tasks
    // nobody uses when it is full. Never waits for a fetch.
    void OnTaskDone();

    size_t CachedCount() const { return m_cache.size(); }
    size_t PendingCount() const { return m_pending.size(); }

private:
    void Hand(CTaskMicFetch* task);

    std::list<CTaskMicFetch*> m_cache;     // oldest first
    std::list<CTaskMicFetch*> m_pending;   // in the order handed to the manager
    CTaskManager* m_manager = nullptr;     // null when none could be made: every fetch fails at once
};
