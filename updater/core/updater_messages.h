// The private messages that carry the updater's steps between its worker threads and its
// two windows, and the controls whose texts the work sets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace updater {

// Messages of the progress window.
constexpr uint32_t UM_UPDATE_LIST_READY = 1004;
constexpr uint32_t UM_UPDATE_FILE_DONE = 1005;
constexpr uint32_t UM_UPDATE_FAILED = 1012;
constexpr uint32_t UM_UPDATE_PROMPT = 1016;
constexpr uint32_t UM_UPDATE_LOAD_QUEUE = 1017;
constexpr uint32_t UM_UPDATE_START_DOWNLOADS = 1018;
constexpr uint32_t UM_UPDATE_TRAY = 1034;

// Messages of the update prompt.
constexpr uint32_t UM_UPDATE_SETUPS_LISTED = 1019;
constexpr uint32_t UM_UPDATE_RUN_NEXT = 0x8005;

// Controls of the progress window.
constexpr int kIdcCloseButton = 2;
constexpr int kIdcMinimizeButton = 1004;
constexpr int kIdcSizeText = 1006;
constexpr int kIdcTimeText = 1007;
constexpr int kIdcProgressBar = 1009;
constexpr int kIdcFileNameText = 1010;
constexpr int kIdcFileCountText = 1011;

// Controls of the update prompt.
constexpr int kIdcUpdateNowButton = 1000;
constexpr int kIdcUpdateLaterButton = 1008;
constexpr int kIdcSetupNameText = 1011;
constexpr int kIdcSetupCountText = 1013;
constexpr int kIdcPromptText = 1015;
constexpr int kIdcPromptPicture = 1016;
constexpr int kIdcInstallPicture = 1017;
constexpr int kIdcPromptPage = 1018;

// One line of a table of the private messages an object handles.
template <class Owner>
struct StepMessage {
    uint32_t message;
    void (Owner::*handler)();
};

// Calls the table's handler of message; false when the table has none.
template <class Owner, size_t N>
bool DispatchStepMessage(Owner& owner, const StepMessage<Owner> (&table)[N], uint32_t message) {
    for (const StepMessage<Owner>& entry : table) {
        if (entry.message != message) continue;
        (owner.*entry.handler)();
        return true;
    }
    return false;
}

}  // namespace updater
