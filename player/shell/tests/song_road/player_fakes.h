// Neighbours of the shell for the song road's tests: each records what the shell asks of
// it and answers as the case sets. Installed once per process (Fakes()); every case
// starts from Reset().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "karvo/media/graph_interfaces.h"
#include "kvwin/wnd.h"
#include "player/neighbours/neighbours.h"

namespace playertest {

// A window standing for a neighbour's window, so the shell's "when it exists" paths run.
class StandInWindow : public kvwin::Wnd {
public:
    ~StandInWindow() override { DestroyWindow(); }
    bool MakeChild(HWND parent, UINT id);
    bool MakePopup(HWND owner);
};

class FakeMediaControl : public IMediaControl {
public:
    HRESULT QueryInterface(REFIID, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT StopWhenReady() override;
    HRESULT GetState(long, OAFilterState* state) override;
};

struct ScoreShown {
    player::ScoreResult result;
    std::vector<unsigned char> records;   // copied during the call, as the window does
};

struct FakeState {
    // What the shell did, in order: "lyrics.Reset", "video.OpenFile <path>", ...
    std::vector<std::string> calls;
    int CountOf(const std::string& call) const;
    bool Saw(const std::string& prefix) const;

    // Answers.
    INT_PTR okCancelAnswer = IDCANCEL;
    INT_PTR chargeTipsAnswer = IDCANCEL;
    INT_PTR rechargeAnswer = IDCANCEL;
    INT_PTR deductionAnswer = IDOK;
    int auditionResult = 0;          // 1 save, 2 ring tone, else discard
    int chosenBackground = 0;        // the background chooser's choice
    bool rechargeSawItself = false;  // the recharge dialog ran while the main dialog held it

    // Records.
    std::vector<std::wstring> notices;   // texts of the notice windows, in order
    std::vector<ScoreShown> scores;
    std::vector<long long> cuts;         // end times of CutWmvVideo
    std::vector<player::RecordingInfo> savedRecordings;
    std::vector<player::MixJobPaths> mixJobs;
    int livePitchCurves = 0;
    bool videoGraph = false;
    int photoCount = -1;                 // of the last slide show opened or recorded
};

// The process's fakes, installed on first use.
FakeState& Fakes();
void ResetFakes();

}  // namespace playertest
