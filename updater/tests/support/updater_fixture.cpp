#include "support/updater_fixture.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/download_address.h"
#include "core/setup_signature.h"

namespace testing_support {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string FramedList(const std::string& list) {
    // A 1234-byte list becomes a byte of value 4, not the character '4', then the digits "1234",
    // then the list.
    std::string digits = std::to_string(list.size());
    return std::string(1, static_cast<char>(digits.size())) + digits + list;
}

void WriteScript(const std::filesystem::path& file, const std::string& label) {
    std::string quoted;
    // A quote inside the single-quoted word closes it, adds an escaped quote and reopens it: it's
    // becomes it'\''s.
    for (char c : label.empty() ? file.string() : label) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    std::ofstream out(file, std::ios::binary);
    // "exit" before the end, so the shell never reads a signature trailer after it.
    out << "#!/bin/sh\necho '" << quoted << "' >> started.txt\nexit 0\n";
}

void TestSigner::WriteSignedScript(const std::filesystem::path& file, const std::string& label) const {
    // WriteScript's stream is closed when it returns, so signing finds the whole script on disk.
    WriteScript(file, label);
    std::string reason;
    EXPECT_TRUE(updater::SignSetupProgram(file, privateKey, reason)) << reason;
}

void UpdaterFolderTest::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path file = m_temp.Path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string UpdaterFolderTest::ReadFile(const std::string& relative) const { return FileText(m_temp.Path() / relative); }

bool UpdaterFolderTest::Exists(const std::string& relative) const {
    std::error_code error;
    return std::filesystem::exists(m_temp.Path() / relative, error);
}

void UpdaterFolderTest::WriteConfig(const std::string& client) const {
    WriteFile("update.cfg", "list address *" + m_server.Url("/list") + "*\r\ndownload *" + m_server.Url("/get?") +
                                "*\r\nclient *" + client + "*\r\n");
}

void UpdaterFolderTest::ServeListAndFiles(const std::string& list, std::map<std::string, std::string> files) {
    // The list and files are captured by copy because the function runs later, on connection
    // threads.
    m_server.Serve([list, files](const HttpRequestSeen& request) {
        if (request.path == "/list") return HttpAnswer::Ok(FramedList(list));
        std::string coded = QueryValue(request.query, "name");
        for (const auto& [name, content] : files) {
            if (updater::Base64EncodeMime(name.data(), name.size()) != coded) continue;
            // index is a start offset: 4 into 10 bytes sends the last 6. Capping it at the size
            // gives an empty body where substr would throw.
            size_t index = std::stoul(QueryValue(request.query, "index"));
            return HttpAnswer::Ok(content.substr(std::min(index, content.size())));
        }
        return HttpAnswer::Status(404);
    });
}

TestSigner UpdaterFolderTest::TrustNewSigner(const std::string& name) const {
    std::filesystem::create_directories(m_paths.TrustedKeyFolder());
    TestSigner signer{m_keys.Path() / (name + ".key.pem")};
    std::string reason;
    EXPECT_TRUE(updater::GenerateSigningKey(signer.privateKey, m_paths.TrustedKeyFolder() / (name + ".pem"), reason))
        << reason;
    return signer;
}

SessionHarness::SessionHarness(const updater::UpdaterPaths& paths, updater::SessionOptions options) {
    // The window comes first because the session needs its port. The handler looks session up only
    // when a message arrives, so it must be set before the first pump.
    mainPort = thread.AddWindow([this](uint32_t message) { session->OnMessage(message); });
    session = std::make_unique<updater::UpdaterSession>(paths, mainPort, view, desktop, options);
    view->onRunPrompt = [this] {
        promptView = std::make_shared<FakePromptView>();
        promptPort = thread.AddWindow([this](uint32_t message) { install->OnMessage(message); });
        install = session->BeginInstall(promptPort, promptView);
        if (beforeAnswer) beforeAnswer();
        if (answer == Answer::UpdateNow) install->OnUpdateNow();
        else install->OnUpdateLater();
        // Handles the main window's messages too, so they do not pile up while the prompt is open.
        // The prompt's closing ends the wait, not the answer given above.
        thread.PumpUntil([this] { return promptView->record.Closed(); }, 60000);
        thread.CloseWindow(promptPort);
    };
}

SessionHarness::~SessionHarness() { Finish(); }

void SessionHarness::Finish() {
    // Stopping comes first: with nobody pumping any more, a send still waiting on a window would
    // otherwise stay blocked during Shutdown().
    thread.Stop();
    session->Shutdown();
}

bool SessionHarness::RunUntilClosed(int timeoutMs) {
    return thread.PumpUntil([this] { return view->record.Closed(); }, timeoutMs);
}

}  // namespace testing_support
