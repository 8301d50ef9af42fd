// The prompt's work, step by step.
#include "core/install_session.h"

#include <cstdio>

#include "core/client_processes.h"
#include "core/delete_list.h"
#include "core/file_names.h"
#include "core/program_file.h"
#include "core/sealed_program.h"
#include "core/setup_signature.h"
#include "core/update_config.h"
#include "core/updater_messages.h"
#include "core/updater_session.h"
#include "core/version_record.h"

#include <karvo/text_codec.h>

namespace updater {
namespace {

constexpr const wchar_t* kUpdatingText = L"正在更新……";
constexpr const wchar_t* kQuitUpdateText = L"退出更新";
// The two boxes differ in their blanks, as the member has always seen them.
constexpr const wchar_t* kNothingToInstallText = L"     更新成功!";
constexpr const wchar_t* kNothingToInstallCaption = L"       Success!        ";
constexpr const wchar_t* kHandOverText = L"    更新成功!";
constexpr const wchar_t* kHandOverCaption = L"Success!";

}  // namespace

// The session keeps a reference to its owner, so the owner must outlive it and every step it has
// started.
InstallSession::InstallSession(UpdaterSession& owner, std::shared_ptr<MessagePort> promptPort,
                               std::shared_ptr<PromptView> promptView)
    : m_owner(owner), m_port(std::move(promptPort)), m_view(std::move(promptView)) {}

// The two messages carry the work back from a step to the prompt: the listing step reports with
// the first, and each set-up step asks for the next program with the second.
bool InstallSession::OnMessage(uint32_t message) {
    // What the prompt's work answers; other messages are the prompt's own.
    static const StepMessage<InstallSession> kPromptMessages[] = {
        {UM_UPDATE_SETUPS_LISTED, &InstallSession::OnSetupsListed},
        {UM_UPDATE_RUN_NEXT, &InstallSession::OnRunNextSetup},
    };
    return DispatchStepMessage(*this, kPromptMessages, message);
}

void InstallSession::OnUpdateNow() {
    m_view->ShowInstalling();
    // The client is ended before any set-up program is listed or started. Without a client path
    // nothing is ended and the work goes on.
    if (std::optional<std::filesystem::path> client = ClientProgramPath(m_owner.m_paths)) KillClientProcesses(*client);
    m_view->SetItemText(kIdcPromptText, kUpdatingText);
    // The button keeps its handler, OnUpdateLater; only its label changes now that the
    // installation has begun.
    m_view->SetItemText(kIdcUpdateLaterButton, kQuitUpdateText);
    // The captured shared pointer keeps this session alive until the step is done, even if the
    // prompt lets go of it meanwhile. The members are filled before the message is sent, because
    // OnSetupsListed reads them as soon as it arrives.
    m_owner.m_steps.Start([self = shared_from_this()] {
        SetupCounts counts{};
        std::vector<std::filesystem::path> programs = ListSetupPrograms(self->m_owner.m_paths, counts);
        self->m_programs.assign(programs.begin(), programs.end());
        self->m_counts = counts;
        self->m_port->Send(UM_UPDATE_SETUPS_LISTED);
    });
}

void InstallSession::OnUpdateLater() {
    m_view->Close();
    m_owner.FreeQueue();
}

void InstallSession::OnSetupsListed() {
    // Fixed here because m_programs shrinks with each start, while the count text needs the full
    // number.
    m_total = static_cast<int>(m_programs.size());
    m_running = 0;
    if (m_total == 0) {
        m_view->ShowMessageBox(kNothingToInstallText, kNothingToInstallCaption);
        m_view->Close();
        return;
    }
    OnRunNextSetup();
}

// m_programs is one flat list in folder order, and m_counts tells how many of its entries each
// folder still has. With counts 0, 2, 1 the first two programs belong to folder 1 and the third to
// folder 2. The two must therefore shrink together.
void InstallSession::OnRunNextSetup() {
    size_t folder = 0;
    while (folder < m_counts.size() && m_counts[folder] <= 0) ++folder;
    // Once either runs out there is nothing left to start, and the last step brings the client
    // back.
    if (folder == m_counts.size() || m_programs.empty()) {
        m_owner.m_steps.Start([self = shared_from_this()] { self->RestartClientLater(); });
        return;
    }
    --m_counts[folder];
    ++m_running;
    std::filesystem::path program = m_programs.front();
    m_programs.pop_front();
    m_view->SetItemText(kIdcSetupCountText, std::to_wstring(m_running) + L"/" + std::to_wstring(m_total));
    m_view->SetItemText(kIdcSetupNameText, karvo::Utf8ToWide(program.filename().string()));
    // The program and folder are captured by value, as the locals are gone when the step runs.
    m_owner.m_steps.Start([self = shared_from_this(), program, folder] { self->RunSetupProgram(program, folder); });
}

// A path that is no plain file, or cannot be made executable, is not started at all.
bool InstallSession::StartFile(const std::filesystem::path& program) {
    return MakeExecutable(program) && m_owner.m_desktop.StartProgram(program, m_owner.m_paths.Root());
}

void InstallSession::CheckAndStart(const std::filesystem::path& program) {
    // The check and the start both use one sealed copy, so the file cannot be changed or
    // swapped in between.
    std::optional<SealedProgram> copy = SealedProgram::Copy(program, kSetupProgramByteCap);
    // A missing copy is tested first, so the copy is never read when there is none. An empty one
    // counts as unreadable without loading the keys.
    SignatureCheck check = !copy || copy->Bytes().empty()
                               ? SignatureCheck::Unreadable
                               : TrustedKeys::Load(m_owner.m_paths.TrustedKeyFolder()).Verify(copy->Bytes());
    if (check != SignatureCheck::Trusted) {
        std::fprintf(stderr, "Updater: %s not started: %s\n", program.c_str(), DescribeSignatureCheck(check));
        // Its component was recorded as fetched; it is due again, or it would never come back.
        MarkProgramDueAgain(m_owner.m_paths, program.filename().string());
    } else if (!m_owner.m_desktop.StartProgramFile(copy->Descriptor(), program, m_owner.m_paths.Root())) {
        std::fprintf(stderr, "Updater: %s could not be started\n", program.c_str());
    }
    AddToDeleteList(m_owner.m_paths, program);
}

// The next program is asked for whether or not this one was started, so a refused program does not
// hold up those behind it. For the update folder no such message is sent: the remaining programs
// are not started and RestartClientLater is not reached from here.
void InstallSession::RunSetupProgram(const std::filesystem::path& program, size_t folder) {
    if (folder != kUpdateFolderIndex) {
        CheckAndStart(program);
        m_port->Send(UM_UPDATE_RUN_NEXT);
        return;
    }
    // A program of the update folder replaces the updater itself: it takes over from here.
    m_view->ShowMessageBox(kHandOverText, kHandOverCaption);
    CheckAndStart(program);
    m_view->Close();
    // This m_view is the owner's own window, not the prompt closed on the line before.
    m_owner.m_view->Close();
}

void InstallSession::RestartClientLater() {
    // The delay is a wait on the ending event, so an ending updater is not held up for its full
    // length. In that case the client is not started and the prompt and queue are left alone.
    if (m_owner.m_endingEvent.Wait(m_owner.m_options.restartDelayMs)) return;   // the updater is ending
    if (std::optional<std::filesystem::path> client = ClientProgramPath(m_owner.m_paths)) StartFile(*client);
    m_view->Close();
    m_owner.FreeQueue();
}

}  // namespace updater
