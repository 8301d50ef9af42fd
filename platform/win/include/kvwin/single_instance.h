// One running copy per program and user, in place of a named mutex: a lock file in the
// per-user runtime folder (see cross_process.h), or, when that folder is not sound, in
// "locks" of the user's configuration folder of the suite; held by the process that took
// it first until that process ends. The system lets go of a crashed process's lock, so a
// lock left behind never blocks the next start.
#pragma once

namespace kvwin {

class SingleInstanceLock {
public:
    // Takes the lock of this name, or finds it held by another process of this user.
    // Different names are different locks ("{X}" is not "X").
    explicit SingleInstanceLock(const wchar_t* name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this object does not hold the lock: another holder had the name already,
    // as a mutex that "already existed" (another object of the same process counts too),
    // or the lock could be neither taken nor checked (see Unavailable), since a copy that
    // cannot tell must not run as the only one.
    bool AlreadyExists() const { return m_alreadyExists; }
    bool Held() const { return m_fd >= 0; }
    // True when no folder only this user may write to was there for the lock, or its
    // file could not be opened or locked; the reason went to the standard error.
    bool Unavailable() const { return m_unavailable; }

private:
    void NotChecked(const wchar_t* name, const char* reason);

    int m_fd = -1;
    bool m_alreadyExists = false;
    bool m_unavailable = false;
};

}  // namespace kvwin
