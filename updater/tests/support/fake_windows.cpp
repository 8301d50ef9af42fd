/*
 * Runs fake windows on whichever thread calls PumpUntil, and records what is shown in them and
 * asked of the desktop. Ports put messages into one shared queue; the pump takes them out in
 * order, calls the window's handler without m_lock, then completes a send that may be waiting. The
 * condition variable m_changed serves both sides, telling the pump of new messages and the senders
 * of finished ones. Tests read the records as copies taken under a lock.
 */
#include "support/fake_windows.h"

#include <kvwin/shell.h>

#include <karvo/text_codec.h>

namespace testing_support {

void FakePort::Post(uint32_t message) { m_thread.Enqueue(m_window, message, false); }
void FakePort::Send(uint32_t message) { m_thread.Enqueue(m_window, message, true); }

std::shared_ptr<FakePort> FakeWindowThread::AddWindow(Handler handler) {
    std::lock_guard<std::mutex> hold(m_lock);
    int window = m_nextWindow++;
    m_windows[window] = std::move(handler);
    auto port = std::make_shared<FakePort>(*this, window);
    m_ports[port.get()] = window;
    return port;
}

// The caller must hold m_lock, which is not recursive. Port entries outlive CloseWindow, so
// Handled() still finds a closed window's messages.
int FakeWindowThread::WindowOf(const std::shared_ptr<FakePort>& port) const {
    auto found = m_ports.find(port.get());
    return found == m_ports.end() ? 0 : found->second;
}

void FakeWindowThread::CloseWindow(const std::shared_ptr<FakePort>& port) {
    std::lock_guard<std::mutex> hold(m_lock);
    int window = WindowOf(port);
    m_windows.erase(window);
    // Flags are set before the entries are erased, because a dropped entry could no longer release
    // its sender.
    for (Item& item : m_queue)
        if (item.window == window && item.done) *item.done = true;
    std::erase_if(m_queue, [&](const Item& item) { return item.window == window; });
    m_changed.notify_all();
}

void FakeWindowThread::Enqueue(int window, uint32_t message, bool wait) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_stopped || m_windows.count(window) == 0) return;
    // Queueing here would block the pumping thread on its own work. The direct call overtakes
    // messages posted earlier.
    if (wait && std::this_thread::get_id() == m_pumpThread) {
        // A send on the window's own thread is a direct call.
        Handler handler = m_windows[window];
        m_handled[window].push_back(message);
        // The handler may post, send or close windows, which all take m_lock. Running a copy keeps
        // it valid even if its window is closed meanwhile.
        hold.unlock();
        handler(message);
        return;
    }
    auto done = wait ? std::make_shared<bool>(false) : nullptr;
    m_queue.push_back({window, message, done});
    m_changed.notify_all();
    // Waiting releases m_lock so the pump can run. The flag is shared because the pump sets it
    // after the item has left the queue.
    if (wait) m_changed.wait(hold, [&] { return *done || m_stopped; });
}

bool FakeWindowThread::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> hold(m_lock);
    // Pumps nest when a handler calls PumpUntil itself, as onRunPrompt may. Putting the old id
    // back at the end keeps sends on the outer pump's thread direct; with no outer pump, sends go
    // back to being queued.
    std::thread::id outer = m_pumpThread;
    m_pumpThread = std::this_thread::get_id();
    bool reached = false;
    for (;;) {
        // done() runs unlocked, so it may call Handled() and other methods that take m_lock.
        hold.unlock();
        reached = done();
        hold.lock();
        if (reached || m_stopped) break;
        // The deadline counts only when the queue is empty: with timeoutMs 50, a message already
        // waiting at 60 ms is still handled first.
        if (m_queue.empty()) {
            // Short waits, so that done() sees changes made without a message.
            if (std::chrono::steady_clock::now() >= deadline) break;
            m_changed.wait_for(hold, std::chrono::milliseconds(10));
            continue;
        }
        Item item = m_queue.front();
        m_queue.pop_front();
        Handler handler = m_windows.count(item.window) ? m_windows[item.window] : Handler();
        m_handled[item.window].push_back(item.message);
        hold.unlock();
        if (handler) handler(item.message);
        hold.lock();
        if (item.done) {
            *item.done = true;
            m_changed.notify_all();
        }
    }
    m_pumpThread = outer;
    return reached;
}

void FakeWindowThread::Stop() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Nothing resets this, so a later PumpUntil tests done() once and returns its result.
    m_stopped = true;
    for (Item& item : m_queue)
        if (item.done) *item.done = true;
    m_queue.clear();
    m_changed.notify_all();
}

std::vector<uint32_t> FakeWindowThread::Handled(const std::shared_ptr<FakePort>& port) const {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_handled.find(WindowOf(port));
    return found == m_handled.end() ? std::vector<uint32_t>() : found->second;
}

void FakeWindowRecord::SetText(int controlId, const std::wstring& text) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_texts.push_back({controlId, text, std::chrono::steady_clock::now()});
}

void FakeWindowRecord::AddBox(const std::wstring& text, const std::wstring& caption) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_boxes.emplace_back(text, caption);
}

std::wstring FakeWindowRecord::Text(int controlId) const {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_texts.rbegin(); it != m_texts.rend(); ++it)
        if (it->controlId == controlId) return it->text;
    return {};
}

std::vector<std::wstring> FakeWindowRecord::TextHistory(int controlId) const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::wstring> history;
    for (const TextChange& change : m_texts)
        if (change.controlId == controlId) history.push_back(change.text);
    return history;
}

std::vector<std::chrono::steady_clock::time_point> FakeWindowRecord::TimesOf(int controlId,
                                                                             const std::wstring& text) const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const TextChange& change : m_texts)
        if (change.controlId == controlId && change.text == text) times.push_back(change.at);
    return times;
}

std::vector<std::pair<std::wstring, std::wstring>> FakeWindowRecord::Boxes() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_boxes;
}

void FakeProgressView::SetProgressPos(int percent) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress.push_back(percent);
}

std::vector<int> FakeProgressView::Progress() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_progress;
}

void FakeProgressView::RunPrompt() {
    ++promptsRun;
    if (onRunPrompt) onRunPrompt();
}

bool FakeDesktop::SendCloseRequest(const std::wstring& title, int) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Kept even when no such window exists. The result only tells whether the title is in
    // windowTitles, which the request leaves unchanged.
    m_closeRequests.push_back(title);
    return windowTitles.count(title) > 0;
}

bool FakeDesktop::OpenAddress(const std::string& address) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_opened.push_back(address);
    return true;
}

bool FakeDesktop::StartProgram(const std::filesystem::path& program, const std::filesystem::path& workFolder) {
    if (beforeStart) beforeStart(program);
    return Started(program, kvwin::StartProgram(karvo::Utf8ToWide(program.native()).c_str(), nullptr,
                                                karvo::Utf8ToWide(workFolder.native()).c_str()));
}

bool FakeDesktop::StartProgramFile(int programFd, const std::filesystem::path& program,
                                   const std::filesystem::path& workFolder) {
    if (beforeStart) beforeStart(program);
    return Started(program, kvwin::StartProgramFile(programFd, karvo::Utf8ToWide(program.native()).c_str(), nullptr,
                                                    karvo::Utf8ToWide(workFolder.native()).c_str()));
}

// The start has already run, outside the lock, while the argument was evaluated, so a program can
// be running before Starts() lists it. Failed starts are not listed.
bool FakeDesktop::Started(const std::filesystem::path& program, bool started) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (started) m_starts.push_back(program);
    return started;
}

std::vector<std::filesystem::path> FakeDesktop::Starts() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_starts;
}

std::vector<std::wstring> FakeDesktop::CloseRequests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_closeRequests;
}

}  // namespace testing_support
