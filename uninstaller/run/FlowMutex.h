#pragma once

#include "common/ScopedHandles.h"

inline const wchar_t* const kSingleInstanceMutexName = L"TalvoUninstallerMutex";

// The single-instance mutex as the run flow holds it. A claim that finds the mutex already
// present, or present but closed to this user, means another instance is inside its own flow,
// and this one must end at once.
struct FlowMutexClaim {
    common::UniqueHandle handle;
    bool heldElsewhere = false;
};

FlowMutexClaim claimFlowMutex();
