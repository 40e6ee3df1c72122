#pragma once

#include "common/ScopedHandles.h"

// In the global namespace: a run for every profile and a user's own run, in any session,
// exclude each other.
inline const wchar_t* const kSingleInstanceMutexName = L"Global\\TalvoUninstallerMutex";

// The single-instance mutex as the run flow holds it. A claim that finds the mutex already
// present, or present but closed to this user, means another instance is inside its own flow,
// and this one must end at once.
struct FlowMutexClaim {
    common::UniqueHandle handle;
    bool heldElsewhere = false;
};

FlowMutexClaim claimFlowMutex();
