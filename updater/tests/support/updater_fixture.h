// An updater folder in a temporary directory, the update service's stand-in, and a session
// driven through fakes of its windows, for the tests of the updater's work.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/install_session.h"
#include "core/updater_folder.h"
#include "core/updater_session.h"
#include "support/fake_windows.h"
#include "support/http_stand_in.h"
#include "karvo/testing/temp_folder.h"

namespace testing_support {

// Polls until done() holds; false after timeoutMs. For effects of other processes, which
// send nothing to wait on.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000);

// Session options whose client restart comes at once after the last set-up program.
inline updater::SessionOptions RestartAtOnce() {
    updater::SessionOptions options;
    options.restartDelayMs = 0;
    return options;
}

// The reply body the update service frames a list with: one byte n, n digits, the list.
std::string FramedList(const std::string& list);

// An Ed25519 key pair made for the test: the public key trusted in the updater folder.
struct TestSigner {
    std::filesystem::path privateKey;
    // Writes the program (a shell script that appends its label, by default its path, to
    // started.txt in the current folder) and signs it with this key.
    void WriteSignedScript(const std::filesystem::path& file, const std::string& label = {}) const;
};

// A script that appends its label (by default its path) to started.txt, unsigned. The
// label is written into the script: a set-up program runs from a copy, so its own name
// says nothing.
void WriteScript(const std::filesystem::path& file, const std::string& label = {});

class UpdaterFolderTest : public ::testing::Test {
protected:
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // update.cfg naming the stand-in's /list and /get? addresses and the client program.
    void WriteConfig(const std::string& client = "karvoclient") const;
    // Serves the list at /list (framed) and files at /get by their decoded name and index.
    void ServeListAndFiles(const std::string& list, std::map<std::string, std::string> files);
    // A key pair whose public half goes to ini/update-keys.
    TestSigner TrustNewSigner(const std::string& name = "publisher") const;

    TempFolder m_temp;
    TempFolder m_keys;   // private keys stay outside the updater folder
    updater::UpdaterPaths m_paths{m_temp.Path()};
    HttpStandIn m_server;
};

// A session with fake windows. The test thread is the window thread: Run pumps it.
class SessionHarness {
public:
    enum class Answer { UpdateNow, UpdateLater };

    explicit SessionHarness(const updater::UpdaterPaths& paths, updater::SessionOptions options = {});
    ~SessionHarness();

    // Pumps until the progress window closes; false after timeoutMs.
    bool RunUntilClosed(int timeoutMs = 60000);
    // The windows are gone: every step ends and its thread is joined, so the files are final.
    void Finish();

    FakeWindowThread thread;
    std::shared_ptr<FakeProgressView> view = std::make_shared<FakeProgressView>();
    FakeDesktop desktop;
    std::shared_ptr<FakePort> mainPort;
    std::unique_ptr<updater::UpdaterSession> session;
    Answer answer = Answer::UpdateNow;
    std::function<void()> beforeAnswer;   // runs when the prompt is up, before the answer
    // The prompt, once it ran.
    std::shared_ptr<FakePromptView> promptView;
    std::shared_ptr<FakePort> promptPort;
    std::shared_ptr<updater::InstallSession> install;
};

}  // namespace testing_support
