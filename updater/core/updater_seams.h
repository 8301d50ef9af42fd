// What the updater's work needs from its windows and from the desktop. The window layer
// implements these; the work never touches a window any other way, so tests drive it with
// fakes and the windows plug in without changing it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace updater {

// A window that receives the reports of the work's steps (the private messages of
// updater_messages.h), handled on the window's thread.
class MessagePort {
public:
    virtual ~MessagePort() = default;
    // Queues the message and returns at once; callable from any thread.
    virtual void Post(uint32_t message) = 0;
    // Returns when the window's thread has handled the message, or at once when the window
    // is gone; callable from any thread but the window's own.
    virtual void Send(uint32_t message) = 0;
};

// The progress window as the work drives it. Calls may come from any thread; the window
// layer carries them to the window's thread. A download sets the bar and the texts after
// every piece it receives, so the layer may fold a run of them into the newest.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void SetItemText(int controlId, const std::wstring& text) = 0;
    virtual void SetProgressPos(int percent) = 0;
    // Shows the hidden window where it stood at start-up, or the prompt when that is up.
    virtual void RestoreFromTray() = 0;
    // Keeps the window hidden and removes the notification icon, before the prompt comes up.
    virtual void HideForPrompt() = 0;
    // Asks the member: runs the update prompt modally and returns when it has closed. The
    // prompt window makes its InstallSession with UpdaterSession::MakeInstallSession.
    virtual void RunPrompt() = 0;
    // A modal message box with an OK button.
    virtual void ShowMessageBox(const std::wstring& text, const std::wstring& caption) = 0;
    // Closes the progress window, which ends the updater.
    virtual void Close() = 0;
};

// The update prompt as the installation drives it; calls may come from any thread.
class PromptView {
public:
    virtual ~PromptView() = default;
    virtual void SetItemText(int controlId, const std::wstring& text) = 0;
    // The installing look: the "update now" button hidden and disabled, the install
    // picture in place of the prompt picture.
    virtual void ShowInstalling() = 0;
    virtual void ShowMessageBox(const std::wstring& text, const std::wstring& caption) = 0;
    virtual void Close() = 0;
};

// The desktop and the other programs of the suite.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Holds the updater's single-instance lock for the rest of the process; false when
    // another updater holds it, or when the lock can be neither taken nor checked. A lock
    // left by a crashed run does not count.
    virtual bool HoldSingleInstance() = 0;
    // Sends the close request (WM_COPYDATA, code 9, no data) to the top-level window with
    // exactly this title and waits at most timeoutMs for it; false when there is no such
    // window.
    virtual bool SendCloseRequest(const std::wstring& title, int timeoutMs) = 0;
    // Opens a web address (http or https only) in the member's browser.
    virtual bool OpenAddress(const std::string& address) = 0;
    // Starts the program directly (never through a shell) with no arguments, in workFolder
    // and a session of its own, without waiting for it; false when it could not start.
    virtual bool StartProgram(const std::filesystem::path& program, const std::filesystem::path& workFolder) = 0;
    // The same for the program behind the descriptor (the sealed copy of the file at
    // program, whose bytes were checked), which stays open for the caller.
    virtual bool StartProgramFile(int programFd, const std::filesystem::path& program,
                                  const std::filesystem::path& workFolder) = 0;
};

}  // namespace updater
