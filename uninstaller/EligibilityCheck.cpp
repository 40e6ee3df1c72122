#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/ExitCodes.h"
#include "uninstaller/InstallationDiscovery.h"
#include "uninstaller/RunApplication.h"

namespace {

bool isInFolder(const std::string& ownPath, const std::wstring& folder) {
    const std::string narrowFolder = toNarrow(folder);
    return !narrowFolder.empty() && containsIgnoreCase(ownPath, narrowFolder);
}

}  // namespace

bool isRunFromInstallOrUpdateFolder() {
    const std::string own = toNarrow(getModulePath());
    if (isInFolder(own, getExeInstallFolder())) {
        LOG_DEBUG("In exe install folder");
        return true;
    }
    if (isInFolder(own, getUserMsiInstallFolder())) {
        LOG_DEBUG("In user msi install folder");
        return true;
    }
    if (isInFolder(own, getMachineMsiInstallFolder())) {
        LOG_DEBUG("In all msi install folder");
        return true;
    }
    if (isInFolder(own, getUpdateFolder())) {
        LOG_DEBUG("In update folder");
        return true;
    }
    return false;
}

int checkEligibility() {
    // "Nothing installed" first: a deployment script reads 1605 as "already gone", which must
    // never be said while some form of the product is still there.
    if (!isExeInstalled() && !isUserMsiInstalled() && !isMachineMsiInstalled()) {
        LOG_ERROR("Not installed");
        return uninstaller::exit_code::kNotInstalled;
    }
    if (!isRunFromInstallOrUpdateFolder()) {
        LOG_ERROR("Not run in install or update folder");
        return uninstaller::exit_code::kNotInstalledCopy;
    }
    return uninstaller::exit_code::kRemoved;
}
