#include "uninstaller/run/FlowMutex.h"

#include <windows.h>

FlowMutexClaim claimFlowMutex() {
    FlowMutexClaim claim;
    claim.handle.reset(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
    const DWORD error = GetLastError();
    // Access denied means the mutex exists and belongs to an instance with more rights (an
    // elevated one), which is inside its flow just the same. Any other failure lets the flow
    // go on, as it always has.
    claim.heldElsewhere = claim.handle ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
    return claim;
}
