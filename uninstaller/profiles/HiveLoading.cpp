/*
 * Supplies the real registry calls behind HiveCalls and the owner that unloads a loaded hive
 * exactly once. A non-empty name_ means the owner still has a hive to unload; moves and unload()
 * clear it, which makes the later destructor call harmless.
 */
#include "uninstaller/profiles/HiveLoading.h"

#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/profiles/EnabledPrivileges.h"

#include <utility>

namespace profiles {

namespace {

const std::vector<std::wstring>& hivePrivileges() {
    static const std::vector<std::wstring> names{SE_BACKUP_NAME, SE_RESTORE_NAME};
    return names;
}

}  // namespace

HiveCalls systemHiveCalls() {
    HiveCalls calls;
    calls.openLoaded = [](const std::wstring& name, REGSAM access, common::UniqueHkey& key) {
        return RegOpenKeyExW(HKEY_USERS, name.c_str(), 0, access, key.put());
    };
    calls.load = [](const std::wstring& name, const std::wstring& file) {
        // Stays alive until the return value has been computed, so the privileges cover the load
        // and are put back right after it.
        const EnabledPrivileges privileges(hivePrivileges());
        return RegLoadKeyW(HKEY_USERS, name.c_str(), file.c_str());
    };
    calls.unload = [](const std::wstring& name) {
        const EnabledPrivileges privileges(hivePrivileges());
        return RegUnLoadKeyW(HKEY_USERS, name.c_str());
    };
    return calls;
}

LoadedHive::LoadedHive(std::wstring name, std::function<LSTATUS(const std::wstring&)> unload)
    : name_(std::move(name)), unload_(std::move(unload)) {}

LoadedHive::~LoadedHive() { unload(); }

LoadedHive::LoadedHive(LoadedHive&& other) noexcept
    : name_(std::exchange(other.name_, std::wstring())), unload_(std::move(other.unload_)) {}

LoadedHive& LoadedHive::operator=(LoadedHive&& other) noexcept {
    if (this != &other) {
        // The hive held so far is unloaded first, as overwriting its name would leave it loaded
        // with no owner.
        unload();
        name_ = std::exchange(other.name_, std::wstring());
        unload_ = std::move(other.unload_);
    }
    return *this;
}

LSTATUS LoadedHive::unload() {
    if (name_.empty()) {
        return ERROR_SUCCESS;
    }
    // The name is cleared before the call, so a failed unload is not tried again by the
    // destructor.
    const std::wstring name = std::exchange(name_, std::wstring());
    const LSTATUS status = unload_ ? unload_(name) : ERROR_INVALID_FUNCTION;
    if (status != ERROR_SUCCESS) {
        LOG_WARN("Could not unload the hive HKEY_USERS\\" << toNarrow(name) << " (error " << status << ")");
    }
    return status;
}

}  // namespace profiles
