// The work behind the update prompt: on the member's consent it ends the client programs,
// starts the waiting set-up programs one by one in folder order (each only when its
// signature is trusted) and starts the client again a while after the last one.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>

#include "core/setup_folders.h"
#include "core/updater_seams.h"

namespace updater {

class UpdaterSession;

class InstallSession : public std::enable_shared_from_this<InstallSession> {
public:
    // Made by UpdaterSession::BeginInstall when the prompt opens.
    InstallSession(UpdaterSession& owner, std::shared_ptr<MessagePort> promptPort,
                   std::shared_ptr<PromptView> promptView);

    // "马上更新(Y)": on the prompt's thread.
    void OnUpdateNow();
    // "下次更新(N)", also while programs are being started ("退出更新").
    void OnUpdateLater();
    // Handles a private message of the prompt; false when it is none of the work's.
    bool OnMessage(uint32_t message);

private:
    void OnSetupsListed();
    void OnRunNextSetup();
    void RunSetupProgram(const std::filesystem::path& program, size_t folder);
    void RestartClientLater();
    // Starts the program when a trusted key verifies it; it goes on the delete list either
    // way, and one that is refused makes its component due again.
    void CheckAndStart(const std::filesystem::path& program);
    // Starts the client program of the updater folder in that folder, made executable first.
    bool StartFile(const std::filesystem::path& program);

    UpdaterSession& m_owner;
    const std::shared_ptr<MessagePort> m_port;
    const std::shared_ptr<PromptView> m_view;

    // Filled by the listing step before it reports; then the prompt's thread only.
    std::deque<std::filesystem::path> m_programs;
    SetupCounts m_counts{};
    int m_total = 0;
    int m_running = 0;
};

}  // namespace updater
