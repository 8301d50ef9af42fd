// A task that writes each call into a journal, so that tests can check order, overlap,
// pauses and the calling thread. Built on the public header alone.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "micfetch/base_task.h"

enum class TaskCall { Begin, Run, End, Cancel };

struct JournalEntry {
    int taskId;
    TaskCall call;
    std::chrono::steady_clock::time_point at;
    std::thread::id thread;
};

class TaskJournal {
public:
    void Record(int taskId, TaskCall call) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_entries.push_back({taskId, call, std::chrono::steady_clock::now(), std::this_thread::get_id()});
        m_changed.notify_all();
    }

    void NoteDestroyed() {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_destroyed;
    }

    // True once some entry matches; false when the time runs out first.
    bool WaitFor(int taskId, TaskCall call, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, timeout, [&] {
            return std::any_of(m_entries.begin(), m_entries.end(),
                               [&](const JournalEntry& e) { return e.taskId == taskId && e.call == call; });
        });
    }

    std::vector<JournalEntry> Entries() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_entries;
    }

    // The (task, call) pairs in the order they happened.
    std::vector<std::pair<int, TaskCall>> Calls() {
        std::vector<std::pair<int, TaskCall>> calls;
        for (const JournalEntry& e : Entries()) calls.emplace_back(e.taskId, e.call);
        return calls;
    }

    int Destroyed() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_destroyed;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<JournalEntry> m_entries;   // guarded by m_lock
    int m_destroyed = 0;                   // guarded by m_lock
};

// What running the given tasks strictly one after another leaves in a journal.
inline std::vector<std::pair<int, TaskCall>> SerialCalls(std::initializer_list<int> taskIds) {
    std::vector<std::pair<int, TaskCall>> calls;
    for (int id : taskIds) {
        calls.emplace_back(id, TaskCall::Begin);
        calls.emplace_back(id, TaskCall::Run);
        calls.emplace_back(id, TaskCall::End);
    }
    return calls;
}

// Holds a task inside Run until the test opens it, as a download blocked on its socket.
class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void WaitOpen() {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;   // guarded by m_lock
};

class RecordingTask final : public CBaseTask {
public:
    RecordingTask(TaskJournal& journal, int id, Gate* gate = nullptr) : m_journal(journal), m_id(id), m_gate(gate) {}
    RecordingTask(const RecordingTask&) = default;
    ~RecordingTask() { m_journal.NoteDestroyed(); }

    int OnBegin() override { return Note(TaskCall::Begin); }
    int OnEnd() override { return Note(TaskCall::End); }
    int Run() override {
        Note(TaskCall::Run);
        if (m_gate) m_gate->WaitOpen();
        return 0;
    }
    int Cancel() override { return Note(TaskCall::Cancel); }

    int Id() const { return m_id; }

private:
    int Note(TaskCall call) {
        m_journal.Record(m_id, call);
        return 0;
    }

    TaskJournal& m_journal;
    int m_id;
    Gate* m_gate;
};
