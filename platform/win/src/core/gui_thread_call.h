// Running modal windows of worker threads on the GUI thread: a dialog or box started on a
// thread without widgets is shown by the GUI thread while the starting thread waits,
// answering sends addressed to it.
#pragma once

#include <type_traits>

namespace kvwin::detail {

// True when a dialog or box started on the calling thread is to run on the GUI thread:
// the caller is another thread, that thread has not asked to keep its modal windows, and
// a GUI thread is there to take them.
bool ModalRunsOnGuiThread();

// Runs call() on the GUI thread, at once when that is the calling thread; the caller
// waits answering its own sends. False (call not run) when there is no GUI thread.
bool CallOnGuiThreadImpl(void (*call)(void*), void* context);

template <class Call>
bool CallOnGuiThread(Call&& call) {
    using Callable = std::remove_reference_t<Call>;
    return CallOnGuiThreadImpl([](void* context) { (*static_cast<Callable*>(context))(); }, &call);
}

}  // namespace kvwin::detail
