#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/removal/KeptFiles.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/removal/ProductRemnants.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/start/RunApplication.h"

#include <optional>

namespace {

// Told by identity, not by text: a start through an 8.3 name, a "\\?\" path or another case
// lies in the same folder as one through the long name.
bool isInFolder(const std::wstring& ownPath, const std::wstring& folder) {
    const std::optional<FileIdentity> wanted = folder.empty() ? std::nullopt : identityOfPath(folder);
    if (!wanted) {
        return false;
    }
    // A drive ("C:") is never looked at: its identity is that of its current folder.
    for (std::wstring above = getParentPath(ownPath); above.find(L'\\') != std::wstring::npos;
         above = getParentPath(above)) {
        if (identityOfPath(above) == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isRunFromInstallOrUpdateFolder(const profiles::UserProfile& caller) {
    const std::wstring own = getModulePath();
    if (isInFolder(own, getExeInstallFolder(caller))) {
        LOG_DEBUG("In exe install folder");
        return true;
    }
    if (isInFolder(own, getUserMsiInstallFolder(caller))) {
        LOG_DEBUG("In user msi install folder");
        return true;
    }
    if (isInFolder(own, getMachineMsiInstallFolder())) {
        LOG_DEBUG("In all msi install folder");
        return true;
    }
    if (isInFolder(own, getUpdateFolder(caller))) {
        LOG_DEBUG("In update folder");
        return true;
    }
    // Without the entry, which names the install folder, the product's own folders still do.
    if (uninstaller::isInsideProductFolder(caller, own)) {
        LOG_DEBUG("In a product folder");
        return true;
    }
    return false;
}

int checkEligibility(const profiles::UserProfile& caller, const std::function<int()>& countOtherProfiles) {
    // "Nothing installed" first: a deployment script reads 1605 as "already gone", which must
    // never be said while some form of the product is still there.
    if (!isUserMsiInstalled(caller) && !isMachineMsiInstalled() && !uninstaller::isExePresent(caller)) {
        // An administrator's or SYSTEM's own profile holds nobody's installation.
        const int others = countOtherProfiles ? countOtherProfiles() : 0;
        if (others > 0) {
            LOG_WARN("Not installed for this user, but for "
                     << others << " other profiles: /allusers removes it from every profile");
            return uninstaller::exit_code::kInstalledForOtherProfiles;
        }
        LOG_ERROR("Not installed");
        return uninstaller::exit_code::kNotInstalled;
    }
    if (!isRunFromInstallOrUpdateFolder(caller)) {
        LOG_ERROR("Not run in install or update folder");
        return uninstaller::exit_code::kNotInstalledCopy;
    }
    return uninstaller::exit_code::kRemoved;
}
