/*
 * Runs real shell commands to check that RunProcess separates a normal exit, a failed start and a
 * time-out.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "karvo/testing/run_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(RunProcess, GivesTheOutputAndExitCodeAndKeepsItsTimeOutAfterTheProgramClosesItsOutput) {
    const auto done = karvo::testing::RunProcess({"sh", "-c", "printf 'a\\nb'; exit 3"});
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->output, "a\nb");
    EXPECT_EQ(done->exitCode, 3);

    // A program that cannot start yields no result at all, not an exit code.
    EXPECT_FALSE(karvo::testing::RunProcess({"/no/such/program"}).has_value());

    // Still running at the time-out, with or without its output open: killed, in time.
    for (const char* script : {"printf x; exec sleep 30", "printf x; exec >&-; exec sleep 30"}) {
        SCOPED_TRACE(script);
        const auto start = Clock::now();
        // The scripts exec sleep so that it replaces the shell, leaving no child to outlive the
        // kill.
        const auto hung = karvo::testing::RunProcess({"sh", "-c", script}, 300ms);
        ASSERT_TRUE(hung.has_value());
        EXPECT_EQ(hung->output, "x");
        EXPECT_EQ(hung->exitCode, -1);
        // Well above 300ms for slow machines, well below sleep's 30s.
        EXPECT_LT(Clock::now() - start, 10s);
    }
}

}  // namespace
