// Windows deleted while their handlers run: the handlers mark their object busy, and an
// object asked to be deleted meanwhile goes when the last busy mark of it (or of its
// children) is gone.
#pragma once

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

class ThreadContext;

// Marks the object busy for the scope's life; at its end, deletes what waited for it.
class BusyScope {
public:
    BusyScope(ThreadContext& context, const Wnd* wnd);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ThreadContext& m_context;
};

}  // namespace kvwin::detail
