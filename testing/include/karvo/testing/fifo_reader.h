// A reader facing a pipe in its file's place: it must give up at once, not wait for a
// writer that never comes.
#pragma once

#include <functional>
#include <string>

namespace karvo::testing {

// Makes a pipe (FIFO) at path and calls read() on a thread of its own. True when read()
// returned within waitMs with nobody writing; a reader still waiting then is let go by
// the pipe's writing end opened and closed, so the test ends either way. False also when
// the pipe cannot be made.
bool ReturnsWithoutAWriter(const std::string& path, const std::function<void()>& read, int waitMs = 3000);

}  // namespace karvo::testing
