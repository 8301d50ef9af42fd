// Fakes of the windows and the desktop the updater's work drives. FakeWindowThread stands
// for a window thread: the test thread pumps it, and its windows' ports post and send to it
// from any thread as the window layer's would.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/updater_seams.h"

namespace testing_support {

class FakeWindowThread;

// The port of one fake window; after Close its posts are dropped and its sends return at once.
class FakePort : public updater::MessagePort {
public:
    FakePort(FakeWindowThread& thread, int window) : m_thread(thread), m_window(window) {}
    void Post(uint32_t message) override;
    void Send(uint32_t message) override;

private:
    FakeWindowThread& m_thread;
    int m_window;
};

class FakeWindowThread {
public:
    using Handler = std::function<void(uint32_t message)>;

    ~FakeWindowThread() { Stop(); }

    // A window whose messages go to handler on the pumping thread.
    std::shared_ptr<FakePort> AddWindow(Handler handler);
    // The window is gone: its queued messages are dropped, its sends answered.
    void CloseWindow(const std::shared_ptr<FakePort>& port);

    // Handles messages on this thread until done() holds; false after timeoutMs without it.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

    // Every window is gone: waiting and later sends return at once.
    void Stop();

    // The messages handled so far, per window, in order.
    std::vector<uint32_t> Handled(const std::shared_ptr<FakePort>& port) const;

private:
    friend class FakePort;
    struct Item {
        int window;
        uint32_t message;
        std::shared_ptr<bool> done;   // a send's completion, guarded by m_lock
    };
    void Enqueue(int window, uint32_t message, bool wait);
    int WindowOf(const std::shared_ptr<FakePort>& port) const;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Item> m_queue;                          // guarded by m_lock
    std::map<int, Handler> m_windows;                  // guarded by m_lock
    std::map<const FakePort*, int> m_ports;            // guarded by m_lock
    std::map<int, std::vector<uint32_t>> m_handled;    // guarded by m_lock
    std::thread::id m_pumpThread;                      // guarded by m_lock
    int m_nextWindow = 1;                              // guarded by m_lock
    bool m_stopped = false;                            // guarded by m_lock
};

// What the work showed in a window, kept for the test to look at.
class FakeWindowRecord {
public:
    void SetText(int controlId, const std::wstring& text);
    void AddBox(const std::wstring& text, const std::wstring& caption);
    void MarkClosed() { m_closed = true; }

    bool Closed() const { return m_closed; }
    std::wstring Text(int controlId) const;
    std::vector<std::wstring> TextHistory(int controlId) const;
    // The times a control was given exactly this text.
    std::vector<std::chrono::steady_clock::time_point> TimesOf(int controlId, const std::wstring& text) const;
    std::vector<std::pair<std::wstring, std::wstring>> Boxes() const;

private:
    mutable std::mutex m_lock;
    struct TextChange {
        int controlId;
        std::wstring text;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<TextChange> m_texts;                                  // guarded by m_lock
    std::vector<std::pair<std::wstring, std::wstring>> m_boxes;       // guarded by m_lock
    std::atomic<bool> m_closed{false};
};

class FakeProgressView : public updater::ProgressView {
public:
    void SetItemText(int controlId, const std::wstring& text) override { record.SetText(controlId, text); }
    void SetProgressPos(int percent) override;
    void RestoreFromTray() override { ++restored; }
    void HideForPrompt() override { ++hiddenForPrompt; }
    void RunPrompt() override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override { record.AddBox(text, caption); }
    void Close() override { record.MarkClosed(); }

    std::vector<int> Progress() const;

    FakeWindowRecord record;
    std::atomic<int> restored{0};
    std::atomic<int> hiddenForPrompt{0};
    std::atomic<int> promptsRun{0};
    // Runs the prompt: set by the test, called on the pumping thread.
    std::function<void()> onRunPrompt;

private:
    mutable std::mutex m_lock;
    std::vector<int> m_progress;   // guarded by m_lock
};

class FakePromptView : public updater::PromptView {
public:
    void SetItemText(int controlId, const std::wstring& text) override { record.SetText(controlId, text); }
    void ShowInstalling() override { ++installing; }
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override { record.AddBox(text, caption); }
    void Close() override { record.MarkClosed(); }

    FakeWindowRecord record;
    std::atomic<int> installing{0};
};

class FakeDesktop : public updater::Desktop {
public:
    bool HoldSingleInstance() override { return firstInstance; }
    bool SendCloseRequest(const std::wstring& title, int timeoutMs) override;
    bool OpenAddress(const std::string& address) override;
    // Starts it for real, as the window layer does: the tests look at what the programs did.
    bool StartProgram(const std::filesystem::path& program, const std::filesystem::path& workFolder) override;
    bool StartProgramFile(int programFd, const std::filesystem::path& program,
                          const std::filesystem::path& workFolder) override;

    std::vector<std::wstring> CloseRequests() const;
    // The programs started, in the order they were started (what they then do runs in
    // an order of its own).
    std::vector<std::filesystem::path> Starts() const;

    bool firstInstance = true;
    std::set<std::wstring> windowTitles;   // the windows that exist
    // Runs first in every start, with the program's path: set before the session starts.
    std::function<void(const std::filesystem::path&)> beforeStart;

private:
    bool Started(const std::filesystem::path& program, bool started);

    mutable std::mutex m_lock;
    std::vector<std::wstring> m_closeRequests;   // guarded by m_lock
    std::vector<std::string> m_opened;           // guarded by m_lock
    std::vector<std::filesystem::path> m_starts;  // guarded by m_lock
};

}  // namespace testing_support
