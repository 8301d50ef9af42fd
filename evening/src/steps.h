// The steps of the evening and what became of each: passed, failed with its reasons, or
// not yet available (the part of the programs it needs has not landed; neither passed nor
// failed). After a failure the later steps are not run, since each stands on the last.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace evening {

struct StepOutcome {
    enum class Kind { Passed, Failed, NotYetAvailable, NotRun } kind = Kind::NotRun;
    std::string detail;   // the reasons of a failure; what a step not yet available waits for

    static StepOutcome Passed() { return {Kind::Passed, {}}; }
    static StepOutcome Failed(std::string why) { return {Kind::Failed, std::move(why)}; }
    static StepOutcome NotYetAvailable(std::string waitsFor) { return {Kind::NotYetAvailable, std::move(waitsFor)}; }
};

// The expectations of one step: each one that does not hold adds its reason.
class Checks {
public:
    // True when it holds.
    bool Expect(bool holds, const std::string& reason);
    // An empty reason holds (the pixel checks say why they fail).
    bool ExpectNoReason(const std::string& reason, const std::string& context);
    bool Passed() const { return m_reasons.empty(); }
    StepOutcome Outcome() const;

private:
    std::string m_reasons;
};

// Waits, pumping this thread's events, until done() or the time-out; true once done()
// said so (what it found is kept from that call). Every wait of the run goes through here.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

struct Step {
    std::string name;
    std::function<StepOutcome()> run;
};

// Runs the steps in order, printing each as it ends; true when none failed.
bool RunSteps(const std::vector<Step>& steps);

}  // namespace evening
