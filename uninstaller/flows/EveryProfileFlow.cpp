#include "uninstaller/flows/EveryProfileFlow.h"

#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/product/MsiProductCode.h"
#include "uninstaller/profiles/ProfileAccess.h"
#include "uninstaller/profiles/ProfileList.h"
#include "uninstaller/removal/ExeUninstall.h"
#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/removal/ProductRemnants.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/run/FlowMutex.h"

#include <functional>
#include <string>
#include <vector>

namespace uninstaller {

namespace {

enum class ProfileOutcome { NotInstalled, MsiOnly, Removed, ItemsLeft };

std::string profileName(const profiles::ProfileEntry& entry) {
    return "Profile " + toNarrow(entry.sid) + " (" + toNarrow(entry.profileFolder) + ")";
}

bool hasExeInstallation(const profiles::UserProfile& profile) {
    return isExeInstalled(profile) || isExePresent(profile);
}

// Each profile of the list opened in turn; a signed-out user's hives are unloaded before the
// next is opened. A profile that cannot be opened is named at Warn and passed as null.
void forEachProfile(const EveryProfileSystem& system,
                    const std::function<void(const profiles::ProfileEntry&, const profiles::UserProfile*)>& visit) {
    for (const profiles::ProfileEntry& entry : profiles::listUserProfiles(system.localMachine)) {
        const profiles::ProfileAccess access = profiles::openProfile(entry, system.caller, system.hiveCalls);
        if (!access.opened) {
            LOG_WARN(profileName(entry) << ": left behind, " << toNarrow(access.leftBehindReason));
        }
        visit(entry, access.opened ? &access.opened->profile() : nullptr);
    }
}

ProfileOutcome removeFromProfile(const profiles::UserProfile& profile) {
    if (!hasExeInstallation(profile)) {
        if (!isUserMsiInstalled(profile)) {
            return ProfileOutcome::NotInstalled;
        }
        logMsiRemovalHints(findUserMsiInstallations(profile));
        return ProfileOutcome::MsiOnly;
    }
    ExeUninstall procedure(profile);
    procedure.runForAnyProfile();
    procedure.uninstall(UninstallThreadParams{});
    const std::vector<std::wstring> remaining =
        findRemainingProductItems(profile, keptFilesOfThisRun(), ProcessScope::AnySession);
    if (remaining.empty() && procedure.itemsLeftAtLinks().empty()) {
        return ProfileOutcome::Removed;
    }
    // Steps that left items named them; what came back after them is named here.
    if (!isExeInstalled(profile)) {
        logRemainingProductItems(remaining);
    }
    return ProfileOutcome::ItemsLeft;
}

const char* describeOutcome(ProfileOutcome outcome) {
    switch (outcome) {
        case ProfileOutcome::NotInstalled:
            return "not installed";
        case ProfileOutcome::MsiOnly:
            return "an MSI installation only, remove it with msiexec";
        case ProfileOutcome::Removed:
            return "removed";
        case ProfileOutcome::ItemsLeft:
            return "items left behind";
    }
    return "";
}

}  // namespace

EveryProfileSystem realEveryProfileSystem() {
    EveryProfileSystem system;
    system.caller = profiles::readCallerIdentity();
    system.hiveCalls = profiles::systemHiveCalls();
    return system;
}

int runEveryProfileFlow(const EveryProfileSystem& system) {
    LOG_DEBUG("");
    if (!profiles::mayRemoveForEveryProfile(system.caller)) {
        LOG_ERROR("/allusers needs an elevated administrator or SYSTEM; nothing was changed");
        return exit_code::kNotAllowed;
    }
    const FlowMutexClaim mutex = claimFlowMutex();
    if (mutex.heldElsewhere) {
        LOG_INFO("Uninstall already running");
        return exit_code::kAlreadyRunning;
    }
    bool anyLeft = false;
    bool anyRemoved = false;
    bool anyMsi = false;
    forEachProfile(system, [&](const profiles::ProfileEntry& entry, const profiles::UserProfile* profile) {
        if (profile == nullptr) {
            // Nothing says the product is not there.
            anyLeft = true;
            LOG_INFO(profileName(entry) << ": left behind, its hives could not be opened");
            return;
        }
        const ProfileOutcome outcome = removeFromProfile(*profile);
        anyLeft = anyLeft || outcome == ProfileOutcome::ItemsLeft;
        anyRemoved = anyRemoved || outcome == ProfileOutcome::Removed;
        anyMsi = anyMsi || outcome == ProfileOutcome::MsiOnly;
        LOG_INFO(profileName(entry) << ": " << describeOutcome(outcome));
    });
    const std::vector<MsiInstallation> perMachine = findMachineMsiInstallations();
    logMsiRemovalHints(perMachine);
    anyMsi = anyMsi || !perMachine.empty();
    if (anyLeft) {
        return exit_code::kItemsLeftBehind;
    }
    if (anyRemoved) {
        return exit_code::kRemoved;
    }
    return anyMsi ? exit_code::kMsiInstallation : exit_code::kNotInstalled;
}

int countOtherProfilesWithInstallation(const EveryProfileSystem& system) {
    int count = 0;
    forEachProfile(system, [&](const profiles::ProfileEntry& entry, const profiles::UserProfile* profile) {
        if (profile != nullptr && !profiles::isCallersOwnProfile(system.caller, entry.sid) &&
            hasExeInstallation(*profile)) {
            ++count;
        }
    });
    return count;
}

}  // namespace uninstaller
