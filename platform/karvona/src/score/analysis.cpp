// The tap's reader.
#include "score/analysis.h"

namespace karvona {

namespace {
// A record closes one window-centre (20 ms) after its window ends; a short poll keeps the
// rest of the delay small, and an idle pass costs next to nothing.
constexpr int kWakeMs = 2;
}

Analysis::Analysis(AnalysisTap& tap, bool cancelEcho)
    : m_tap(tap),
      m_frontEnd(cancelEcho),
      m_mic(std::make_unique<int16_t[]>(AnalysisTap::kMaxSegmentFrames)),
      m_played(std::make_unique<int16_t[]>(AnalysisTap::kMaxSegmentFrames)),
      m_monitor(std::make_unique<int16_t[]>(AnalysisTap::kMaxSegmentFrames)) {}

Analysis::~Analysis() { Stop(-1); }

void Analysis::SetEvaluating(bool on) {
    if (on) {
        m_evaluating.store(true, std::memory_order_release);
        m_tap.SetEnabled(true);
        return;
    }
    if (!m_evaluating.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> hold(m_work);
    DrainLocked();
    m_evaluating.store(false, std::memory_order_release);
    m_tap.SetEnabled(m_keyTest.Active());
    m_scorer.Finish();
}

void Analysis::SetEchoCancellation(bool on) {
    std::lock_guard<std::mutex> hold(m_work);
    m_frontEnd.SetEchoCancellation(on);
}

bool Analysis::StartKeyTest(const std::string& wavPath, int sex, bool trained) {
    std::lock_guard<std::mutex> hold(m_work);
    DrainLocked();   // what was sung before the start is not part of the test
    m_frontEnd.Reset();
    bool ok = m_keyTest.Start(wavPath, sex, trained);
    m_tap.SetEnabled(true);
    return ok;
}

int Analysis::StopKeyTest() {
    std::lock_guard<std::mutex> hold(m_work);
    DrainLocked();
    int key = m_keyTest.Stop();
    m_tap.SetEnabled(Evaluating());
    return key;
}

void Analysis::StartSong(uint32_t serial, const std::vector<MelodyNote>& melody) {
    std::lock_guard<std::mutex> hold(m_work);
    // What the tap still holds belongs to the song before; the scorer passes it over.
    DrainLocked();
    m_frontEnd.Reset();
    m_scorer.Start(serial, melody);
}

void Analysis::StartThread() {
    if (m_thread.Started()) return;
    m_thread.Start([this] {
        while (!m_quit.load(std::memory_order_acquire)) {
            m_wake.Wait(kWakeMs);
            Pump();
        }
    });
}

void Analysis::Stop(int waitMs) {
    if (!m_thread.Started()) return;
    m_quit.store(true, std::memory_order_release);
    m_wake.Set();
    // A pass takes milliseconds and waits on nothing, so the join is short.
    (void)waitMs;
    m_thread.Join();
}

void Analysis::Pump() {
    std::lock_guard<std::mutex> hold(m_work);
    DrainLocked();
}

void Analysis::DrainLocked() {
    TapSegment segment;
    PitchFrame frame;
    while (m_tap.Read(segment, m_mic.get(), m_played.get(), m_monitor.get())) {
        bool keyTest = m_keyTest.Active();
        bool evaluating = Evaluating();
        if (keyTest) m_keyTest.PushSamples(m_mic.get(), segment.frames);
        SampleFacts facts{segment.serial, segment.playing, segment.songTicks, segment.key, segment.echoLead, segment.bleedGain, segment.pathUnsure};
        for (int i = 0; i < segment.frames; ++i) {
            int reference = m_played[i] - m_monitor[i];
            reference = reference > 32767 ? 32767 : reference < -32768 ? -32768 : reference;
            facts.songTicks = segment.songTicks + static_cast<int64_t>(segment.ticksPerFrame) * i;
            if (m_frontEnd.Push(m_mic[i], static_cast<int16_t>(reference), facts, frame)) {
                if (evaluating) m_scorer.Add(frame);
                if (keyTest) m_keyTest.PushPitch(frame);
            }
        }
    }
}

}  // namespace karvona
