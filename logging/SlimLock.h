#pragma once

#include <windows.h>

namespace ember {

// A slim reader/writer lock used exclusively, for std::lock_guard. Uncontended it stays in
// user mode, and contended it waits on an address instead of a kernel object.
class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

}  // namespace ember
