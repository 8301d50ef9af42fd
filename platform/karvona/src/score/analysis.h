// The analysis side of the engine: it drains the tap (the voice beside what was played
// and the song time heard), runs the voice front end and scores the song that plays.
// A threaded engine runs it on its own thread, waking every 2 ms; a stepped engine
// pumps it after each block. Callers reset it for a new song and flush it when
// evaluation ends; both take the work lock, so records never come from a song that
// was replaced.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "karvo/event.h"
#include "karvo/worker_thread.h"
#include "score/score_board.h"
#include "score/scorer.h"
#include "score/voice_front_end.h"
#include "score/voice_key_test.h"
#include "take/analysis_tap.h"

namespace karvona {

class Analysis {
public:
    explicit Analysis(AnalysisTap& tap, bool cancelEcho = true);
    ~Analysis();

    // Evaluation on: the tap fills and the analysis scores. Off: what the tap holds is
    // analysed at once, the open record closes, and the scores are final.
    void SetEvaluating(bool on);
    bool Evaluating() const { return m_evaluating.load(std::memory_order_acquire); }
    // The data file's choice; before the first song.
    void SetEchoCancellation(bool on);
    // A new song: its records and scores start from nothing.
    void StartSong(uint32_t serial, const std::vector<MelodyNote>& melody);

    // The voice key test (see voice_key_test.h); it reads the tap as scoring does.
    bool StartKeyTest(const std::string& wavPath, int sex, bool trained);
    int StopKeyTest();
    const VoiceKeyTest& KeyTest() const { return m_keyTest; }
    // Something reads the tap: scoring or the key test.
    bool Active() const { return Evaluating() || m_keyTest.Active(); }

    // Threaded engines: the analysis thread; Stop ends it within `waitMs`.
    void StartThread();
    void Stop(int waitMs);
    // Stepped engines and the flush: analyse whatever waits in the tap.
    void Pump();

    const ScoreBoard& Board() const { return m_board; }

private:
    void DrainLocked();

    AnalysisTap& m_tap;
    std::mutex m_work;   // one reader of the tap; the front end and the scorer
    VoiceFrontEnd m_frontEnd;
    ScoreBoard m_board;
    Scorer m_scorer{m_board};
    VoiceKeyTest m_keyTest;
    std::unique_ptr<int16_t[]> m_mic, m_played, m_monitor;
    std::atomic<bool> m_evaluating{false};
    std::atomic<bool> m_quit{false};
    karvo::Event m_wake{karvo::Event::Reset::Auto};
    karvo::WorkerThread m_thread;
};

}  // namespace karvona
