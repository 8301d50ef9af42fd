// One running copy per program and user, in place of a named mutex: a lock file in the
// per-user runtime folder (see cross_process.h), held by the process that took it first
// until that process ends. The system lets go of a crashed process's lock, so a lock
// left behind never blocks the next start.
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

    // True when another holder had the name already, as a mutex that "already existed"
    // (another object of the same process counts too). Without a private runtime folder
    // no lock can be taken and every start counts as the first.
    bool AlreadyExists() const { return m_alreadyExists; }
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    bool m_alreadyExists = false;
};

}  // namespace kvwin
