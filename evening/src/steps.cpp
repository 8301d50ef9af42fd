/*
 * RunSteps calls each step in turn and turns its outcome into a printed line and a count. Inside a
 * step, Checks gathers the reasons of what did not hold and makes the outcome of them, and WaitFor
 * gives the programs time while this thread's events go on. The first failure ends the running,
 * but the steps after it are still listed.
 */
#include "steps.h"

#include <cstdio>

#include <QEventLoop>
#include <QTimer>

namespace evening {

bool Checks::Expect(bool holds, const std::string& reason) {
    // Passed() looks only at this text, so a failing expectation needs a reason that is not empty.
    // Two failures read "a; b".
    if (!holds) m_reasons += (m_reasons.empty() ? "" : "; ") + reason;
    return holds;
}

bool Checks::ExpectNoReason(const std::string& reason, const std::string& context) {
    return Expect(reason.empty(), context + ": " + reason);
}

StepOutcome Checks::Outcome() const { return Passed() ? StepOutcome::Passed() : StepOutcome::Failed(m_reasons); }

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Asked every tenth of a second, and once more at the end: a check may start programs
    // (xdotool, import), which a busy machine should not run back to back.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Asked before the clock is looked at, so a time-out of zero still asks once, and a check
        // that holds late still counts.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool RunSteps(const std::vector<Step>& steps) {
    int passed = 0;
    int failed = 0;
    int waiting = 0;
    bool stopped = false;
    for (const Step& step : steps) {
        // Steps not run are in none of the three counts.
        if (stopped) {
            std::printf("[ not run  ] %s\n", step.name.c_str());
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        std::printf("[ ...      ] %s\n", step.name.c_str());
        // Flushed before the step starts, so a reader of piped output sees which step is running,
        // or hung.
        std::fflush(stdout);
        const StepOutcome outcome = step.run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        switch (outcome.kind) {
        case StepOutcome::Kind::Passed:
            ++passed;
            std::printf("[ passed   ] %s (%.1f s)\n", step.name.c_str(), seconds);
            break;
        case StepOutcome::Kind::NotYetAvailable:
            ++waiting;
            std::printf("[ not yet  ] %s: not yet available, waits for %s\n", step.name.c_str(), outcome.detail.c_str());
            break;
        // Takes Failed and also NotRun, the default kind: a step that returns an outcome it never
        // filled in counts as failed.
        default:
            ++failed;
            stopped = true;
            std::printf("[ FAILED   ] %s (%.1f s): %s\n", step.name.c_str(), seconds, outcome.detail.c_str());
            break;
        }
        std::fflush(stdout);
    }
    std::printf("evening: %d passed, %d failed\n", passed, failed);
    std::printf("(%d steps not yet available)\n", waiting);
    std::fflush(stdout);
    // Steps not yet available do not make the run fail.
    return failed == 0;
}

}  // namespace evening
