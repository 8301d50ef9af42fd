// The progress window's work, step by step.
#include "core/updater_session.h"

#include <cstdio>
#include <system_error>

#include "core/delete_list.h"
#include "core/file_download.h"
#include "core/install_session.h"
#include "core/progress_text.h"
#include "core/updater_messages.h"
#include "core/version_compare.h"
#include "core/version_list_fetch.h"

namespace updater {
namespace {

// Runs an update as a chain of steps. Blocking work runs on threads of m_steps, which post or send
// a message when the window has something to do next; OnMessage finds the handler, and that
// usually starts the following step. The chain goes from the list fetch through the comparison and
// the loading of the queue to the downloads, one file at a time, and ends with the prompt or the
// closed window. The queue is shared between threads under m_queueLock, and m_ending tells running
// steps to give up.
constexpr const wchar_t* kConfigMissingText = L"配置文件丢失，升级失败!为了保证软件正常\n使用，请重新下载最新客户端程序";
constexpr const wchar_t* kAppCaption = L"Updater";

}  // namespace

// The desktop is kept by reference, so it must outlive the session.
UpdaterSession::UpdaterSession(UpdaterPaths paths, std::shared_ptr<MessagePort> mainPort,
                               std::shared_ptr<ProgressView> view, Desktop& desktop, SessionOptions options)
    : m_paths(std::move(paths)),
      m_port(std::move(mainPort)),
      m_view(std::move(view)),
      m_desktop(desktop),
      m_options(options),
      m_notifier(desktop) {}

// The steps capture this, so they have to be stopped and joined while the members still exist.
UpdaterSession::~UpdaterSession() { Shutdown(); }

bool UpdaterSession::Start() {
    // A second updater leaves everything, the delete list included, to the one running: the
    // programs on that list may just have been started by it.
    if (!m_desktop.HoldSingleInstance()) return false;

    // The event is set inside the lambda, so either way of running it, on a step's thread or right
    // here, releases the comparison step in OnListReady.
    auto workOffDeleteList = [this] {
        ApplyDeleteList(m_paths);
        m_deleteListDone.Set();
    };
    if (!m_steps.Start(workOffDeleteList)) workOffDeleteList();   // the comparison waits for it
    // A queue still held is saved and dropped first. The counters start from zero again, because
    // RunPromptThenClose decides by the number of clients notified in this run.
    FreeQueue();
    m_finishedBytes = 0;
    m_totalBytes = 0;
    m_promptShown = false;
    m_notifier.Reset();
    m_view->SetProgressPos(0);

    m_steps.Start([this] {
        std::atomic<bool>& ending = m_ending;
        switch (FetchVersionList(m_paths, ending)) {
        case ListFetchResult::Ready:
            m_port->Post(UM_UPDATE_LIST_READY);
            break;
        case ListFetchResult::NoConfig:
            m_view->ShowMessageBox(kConfigMissingText, kAppCaption);
            FreeQueue();
            m_view->Close();   // hidden and idle, it would only keep the next start from working
            break;
        case ListFetchResult::Failed:
            m_port->Post(UM_UPDATE_FAILED);
            break;
        // Nothing is reported here: m_ending ended the fetch, so the session is already shutting
        // down.
        case ListFetchResult::Cancelled:
            break;
        }
    });
    return true;
}

// A new step message needs a line in this table, or its handler is never reached.
bool UpdaterSession::OnMessage(uint32_t message) {
    // What the progress window's work answers; other messages are the window's own.
    static const StepMessage<UpdaterSession> kSessionMessages[] = {
        {UM_UPDATE_LIST_READY, &UpdaterSession::OnListReady},
        {UM_UPDATE_LOAD_QUEUE, &UpdaterSession::OnLoadQueue},
        {UM_UPDATE_START_DOWNLOADS, &UpdaterSession::OnStartDownloads},
        {UM_UPDATE_FILE_DONE, &UpdaterSession::OnFileDone},
        {UM_UPDATE_FAILED, &UpdaterSession::OnFailed},
        {UM_UPDATE_PROMPT, &UpdaterSession::OnPrompt},
    };
    return DispatchStepMessage(*this, kSessionMessages, message);
}

void UpdaterSession::OnListReady() {
    m_steps.Start([this] {
        // The comparison looks at the set-up folders that the delete list cleans.
        m_deleteListDone.Wait(-1);
        // Shutdown may have begun during the wait. Leaving here keeps the comparison from
        // rewriting the lists and records of a session that is ending.
        if (m_ending) return;
        switch (CompareVersionList(m_paths, m_notifier)) {
        case CompareOutcome::LoadQueue:
            // A count of 1 or more means the comparison has told clients to close, so the window
            // is brought up. m_shown is set before the message goes out, because OnFailed closes
            // the window only while it is false. With a count of 0 the downloads run without
            // restoring the window.
            if (m_notifier.NotifiedCount() >= 1) {
                m_shown = true;
                m_view->RestoreFromTray();
            }
            m_port->Send(UM_UPDATE_LOAD_QUEUE);
            break;
        case CompareOutcome::Prompt:
            m_port->Send(UM_UPDATE_PROMPT);
            break;
        case CompareOutcome::Finish:
            FreeQueue();
            m_view->Close();
            break;
        }
    });
}

void UpdaterSession::OnLoadQueue() {
    m_steps.Start([this] {
        // The queue stays local while the files are read and written, so m_queueLock is held only
        // for the move and FreeQueue is not kept waiting by the disk.
        auto queue = std::make_unique<DownloadQueue>(LoadUpdateQueue(m_paths));
        SaveQueueFile(m_paths, *queue);
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_queue = std::move(queue);
        }
        // Sent after the lock is released: OnStartDownloads takes m_queueLock on the window's
        // thread while this thread waits for the send to return, so sending from inside the block
        // would deadlock.
        m_port->Send(UM_UPDATE_START_DOWNLOADS);
    });
}

void UpdaterSession::OnStartDownloads() {
    std::shared_ptr<DownloadRecord> first;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        // FreeQueue can have run since the queue was stored; then there is nothing to start.
        if (!m_queue) return;
        m_totalBytes = m_queue->totalBytes;
        m_current = 0;
        if (!m_queue->records.empty()) first = m_queue->records.front();
    }
    if (!first) {
        RunPromptThenClose();   // every line was passed over: nothing to fetch
        return;
    }
    // Bytes of the first file that an earlier run left on disk were not fetched in this one, so
    // they go into m_rateBase before the clock starts. With 400000 bytes on disk and nothing
    // finished, the base is 400000. An unknown category or an unreadable file counts as 0; the
    // length is used only without an error, since file_size returns the largest uintmax_t on
    // failure.
    int64_t onDisk = 0;
    if (std::optional<std::string_view> folder = FolderOfCategory(first->category)) {
        std::error_code error;
        uintmax_t length = std::filesystem::file_size(m_paths.Root() / *folder / first->fileName, error);
        if (!error) onDisk = static_cast<int64_t>(length);
    }
    m_rateBase = onDisk + m_finishedBytes.load();
    m_downloadStart = std::chrono::steady_clock::now();
    StartRecord(0);
}

void UpdaterSession::StartRecord(size_t index) {
    std::shared_ptr<DownloadRecord> record;
    size_t count = 0;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        if (!m_queue || index >= m_queue->records.size()) return;
        // The copied pointer keeps the record alive for the download step even when FreeQueue
        // drops the queue in the middle of it.
        record = m_queue->records[index];
        count = m_queue->records.size();
    }
    m_view->SetItemText(kIdcFileNameText, DownloadingText(record->name));
    // Positions are shown from 1: index 0 of 3 records is file 1 of 3.
    m_view->SetItemText(kIdcFileCountText, FilePositionText(index + 1, count));
    record->active = 1;
    m_steps.Start([this, record] {
        // ShowProgress is called from this thread with the bytes still to come. The inner lambda
        // may refer to record, because the outer closure owns the pointer until DownloadFile has
        // returned.
        DownloadOutcome outcome =
            DownloadFile(m_paths, *record, m_ending, [this, &record](int64_t left) { ShowProgress(*record, left); });
        // A stopped download sends nothing, so neither the next file nor the failure handling is
        // set off by it.
        if (outcome == DownloadOutcome::Complete) m_port->Send(UM_UPDATE_FILE_DONE);
        else if (outcome != DownloadOutcome::Stopped) m_port->Send(UM_UPDATE_FAILED);
    });
}

// Runs on the download's thread, so it takes the totals from atomics and does not touch the queue.
// The elapsed time counts from the first download, not from the current record.
void UpdaterSession::ShowProgress(const DownloadRecord& record, int64_t left) {
    DownloadFigures figures;
    figures.recordSize = record.size;
    figures.finishedBytes = m_finishedBytes;
    figures.totalBytes = m_totalBytes;
    figures.rateBase = m_rateBase;
    figures.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              m_downloadStart)
                            .count();
    ProgressDisplay display = ComputeProgress(left, figures);
    m_view->SetProgressPos(display.barPos);
    m_view->SetItemText(kIdcSizeText, display.sizeText);
    // Without a new time text the one already shown stays.
    if (display.timeText) m_view->SetItemText(kIdcTimeText, *display.timeText);
}

void UpdaterSession::OnFileDone() {
    bool more = false;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        if (!m_queue || m_current >= m_queue->records.size()) return;
        SaveQueueFile(m_paths, *m_queue);
        // With records of 100 and 250 bytes, the first call makes m_finishedBytes 100 and
        // m_current 1, so the next file starts. The second makes them 350 and 2, and the prompt or
        // the end follows.
        m_finishedBytes += m_queue->records[m_current]->size;
        ++m_current;
        more = m_current < m_queue->records.size();
    }
    if (more) {
        // Called outside the block above, since StartRecord locks m_queueLock itself and a
        // std::mutex cannot be locked twice by one thread.
        StartRecord(m_current);
        return;
    }
    RunPromptThenClose();
}

void UpdaterSession::RunPromptThenClose() {
    if (m_notifier.NotifiedCount() > 0) {
        m_view->SetItemText(kIdcFileNameText, L"");
        m_view->SetItemText(kIdcFileCountText, L"");
        m_view->SetItemText(kIdcSizeText, L"");
        // Set before RunPrompt, so PromptShown is already true while the prompt is open.
        m_promptShown = true;
        m_view->HideForPrompt();
        m_view->RunPrompt();
    }
    m_view->Close();
}

// Asks for no client count, unlike RunPromptThenClose: set-up programs are already waiting,
// whether or not a client was found.
void UpdaterSession::OnPrompt() {
    m_promptShown = true;
    m_view->HideForPrompt();
    m_view->RunPrompt();
    m_view->Close();
}

void UpdaterSession::OnFailed() {
    FreeQueue();
    // A window the member sees stays for the member to close. A hidden one would stay
    // until the session ends and make every later updater leave at once as a second instance.
    if (!m_shown) m_view->Close();
}

void UpdaterSession::FreeQueue() {
    std::lock_guard<std::mutex> hold(m_queueLock);
    if (!m_queue) return;
    SaveQueueFile(m_paths, *m_queue);
    // A download step holds its own pointer to the record, so it still sees the cleared flag after
    // the queue is gone.
    for (const std::shared_ptr<DownloadRecord>& record : m_queue->records) record->active = 0;
    m_queue.reset();
}

// The order matters: the flag and the event come first so that waiting or fetching steps give up,
// FreeQueue then clears the active flags of the downloads, and only after that are the threads
// joined. Joining first would wait for work nobody had told to stop.
void UpdaterSession::Shutdown() {
    m_ending = true;
    m_endingEvent.Set();
    FreeQueue();
    m_steps.JoinAll(m_options.joinStep);
}

std::shared_ptr<InstallSession> UpdaterSession::BeginInstall(std::shared_ptr<MessagePort> promptPort,
                                                             std::shared_ptr<PromptView> promptView) {
    // The session shares ownership of the install work with the caller; a further call replaces
    // only the session's own pointer.
    m_install = std::make_shared<InstallSession>(*this, std::move(promptPort), std::move(promptView));
    return m_install;
}

}  // namespace updater
