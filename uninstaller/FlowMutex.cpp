#include "uninstaller/FlowMutex.h"

#include "uninstaller/RunApplication.h"

#include <windows.h>

FlowMutexClaim claimFlowMutex() {
    FlowMutexClaim claim;
    claim.handle.reset(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
    // A failed call (no handle) lets the flow go on, as it always has.
    claim.heldElsewhere = claim.handle && GetLastError() == ERROR_ALREADY_EXISTS;
    return claim;
}
