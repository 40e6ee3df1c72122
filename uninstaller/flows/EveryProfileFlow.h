#pragma once

// The run for every user profile of the machine (/allusers), for deployment tools that run as
// an administrator or as SYSTEM, whose own HKCU and folders hold nobody's installation.

#include "uninstaller/profiles/CallerIdentity.h"
#include "uninstaller/profiles/HiveLoading.h"

#include <windows.h>

namespace uninstaller {

// Who runs the program and how hives are reached, given so that tests can be SYSTEM, a user
// without elevation, or a machine whose hives are in use, which Wine cannot produce.
struct EveryProfileSystem {
    profiles::CallerIdentity caller;
    profiles::HiveCalls hiveCalls;
    HKEY localMachine = HKEY_LOCAL_MACHINE;  // where the ProfileList is read
};

EveryProfileSystem realEveryProfileSystem();

// Refused with an Error line and 5 unless the caller may work on every profile. Otherwise,
// under the flow mutex (1618 while another run holds it), each profile of the ProfileList in
// turn: its hives opened (a signed-out user's loaded and unloaded again), the exe installation
// removed as a quiet run removes the caller's own, with every folder on the way opened below
// the profile folder without following links, and one Info line with the SID, the profile
// folder and the outcome. 0 when every profile that had the product is clean, 1603 when
// anything was left in any profile (a profile that could not be opened included), 1638 when
// only MSI installations were found, 1605 when no profile had the product.
int runEveryProfileFlow(const EveryProfileSystem& system);

// How many profiles other than the caller's own hold the exe installation; profiles that
// cannot be opened are not counted.
int countOtherProfilesWithInstallation(const EveryProfileSystem& system);

}  // namespace uninstaller
