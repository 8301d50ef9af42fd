// The work behind the progress window: the start-up, the list fetch, the comparison, the
// download queue and its files, and the way to the update prompt. Its handlers run on the
// window's thread; each step runs on a thread of its own and reports by message.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <karvo/event.h>

#include "core/client_notice.h"
#include "core/download_record.h"
#include "core/step_threads.h"
#include "core/updater_folder.h"
#include "core/updater_seams.h"

namespace updater {

class InstallSession;

// How long after the last set-up program the client is started again, in ms.
inline constexpr int kRestartDelayMs = 8000;

struct SessionOptions {
    int restartDelayMs = kRestartDelayMs;
    // How the end of the session waits for a step's thread. A window thread must keep
    // answering the sends of the step meanwhile, so the windows give their serving join.
    std::function<void(karvo::WorkerThread&)> joinStep;
};

class UpdaterSession {
public:
    // The port and the view must take calls from any thread at any time, also after their
    // window is gone (then posts are dropped and sends return at once).
    UpdaterSession(UpdaterPaths paths, std::shared_ptr<MessagePort> mainPort, std::shared_ptr<ProgressView> view,
                   Desktop& desktop, SessionOptions options = {});
    ~UpdaterSession();
    UpdaterSession(const UpdaterSession&) = delete;
    UpdaterSession& operator=(const UpdaterSession&) = delete;

    // The start-up: false when another updater runs, and then nothing was touched (the
    // caller closes the window). Otherwise the delete list is worked off and the list fetch
    // begins.
    bool Start();

    // Handles a private message of the progress window; false when it is none of the work's.
    bool OnMessage(uint32_t message);

    // Writes uping.list and frees the download queue; a running download stops at its next
    // piece. Callable from any thread.
    void FreeQueue();

    // Stops every step and waits for their threads. Call when the windows are gone.
    void Shutdown();

    // For the update prompt when it opens: the work behind its buttons and messages.
    std::shared_ptr<InstallSession> BeginInstall(std::shared_ptr<MessagePort> promptPort,
                                                 std::shared_ptr<PromptView> promptView);

    bool PromptShown() const { return m_promptShown.load(); }
    int NotifiedClients() const { return m_notifier.NotifiedCount(); }

private:
    friend class InstallSession;

    void OnListReady();
    void OnLoadQueue();
    void OnStartDownloads();
    void OnFileDone();
    void OnPrompt();
    void OnFailed();
    void StartRecord(size_t index);
    void ShowProgress(const DownloadRecord& record, int64_t left);
    void RunPromptThenClose();

    const UpdaterPaths m_paths;
    const std::shared_ptr<MessagePort> m_port;
    const std::shared_ptr<ProgressView> m_view;
    Desktop& m_desktop;
    const SessionOptions m_options;
    ClientNotifier m_notifier;

    std::atomic<bool> m_ending{false};
    karvo::Event m_endingEvent{karvo::Event::Reset::Manual};     // wakes the steps' waits at the end
    karvo::Event m_deleteListDone{karvo::Event::Reset::Manual};  // the comparison waits for it
    std::atomic<bool> m_promptShown{false};
    std::atomic<bool> m_shown{false};   // the work has shown the progress window

    std::mutex m_queueLock;
    std::unique_ptr<DownloadQueue> m_queue;   // guarded by m_queueLock
    size_t m_current = 0;                     // window thread only
    // Set on the window thread before a download step starts, read by that step.
    std::atomic<int64_t> m_finishedBytes{0};
    std::atomic<int64_t> m_totalBytes{0};
    std::atomic<int64_t> m_rateBase{0};
    std::chrono::steady_clock::time_point m_downloadStart;   // set before the first download step starts

    std::shared_ptr<InstallSession> m_install;   // window thread only
    StepThreads m_steps;                         // last: joined first when the session goes
};

}  // namespace updater
