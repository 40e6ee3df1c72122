/*
 * Turns a profile entry into open registry roots or a text saying why the profile is left behind.
 * openProfile tries the caller's own profile, then a hive already loaded under the SID, and loads
 * the files only when that key is missing. On the loading path each hive gets a LoadedHive owner
 * as soon as it is loaded, so early returns unload it. The owners keep their own copy of the
 * unload function, so an OpenedProfile does not depend on the HiveCalls object it was opened with.
 */
#include "uninstaller/profiles/ProfileAccess.h"

#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/profiles/ProfileFactories.h"

#include <utility>

namespace profiles {

namespace {

const wchar_t* const kClassesSuffix = L"_Classes";
const wchar_t* const kUserHiveFile = L"NTUSER.DAT";
const wchar_t* const kClassesHiveFile = L"AppData\\Local\\Microsoft\\Windows\\UsrClass.dat";
constexpr REGSAM kRootAccess = KEY_READ | KEY_WRITE;

// Both codes count as absence: the file itself may be missing, or a folder on the way to it.
bool isMissingFile(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// The system holds a signed-in user's hive files open; loading one again is refused so.
bool isInUse(LSTATUS status) { return status == ERROR_SHARING_VIOLATION || status == ERROR_LOCK_VIOLATION; }

std::wstring errorText(LSTATUS status) { return L"error " + std::to_wstring(status); }

ProfileAccess leftBehind(std::wstring reason) {
    ProfileAccess access;
    access.leftBehindReason = std::move(reason);
    return access;
}

ProfileAccess opened(UserProfile profile, LoadedHive userHive, LoadedHive classesHive) {
    ProfileAccess access;
    access.opened.emplace(std::move(profile), std::move(userHive), std::move(classesHive));
    return access;
}

// A hive the system loaded while the user is signed in.
ProfileAccess openSignedIn(const ProfileEntry& entry, common::UniqueHkey hive, const HiveCalls& calls) {
    common::UniqueHkey classes;
    const LSTATUS status = calls.openLoaded(entry.sid + kClassesSuffix, kRootAccess, classes);
    // A missing classes hive is accepted and leads to an empty classes root; other errors leave
    // the profile behind, so its classes are not silently skipped.
    if (status != ERROR_SUCCESS && !isMissingFile(status)) {
        return leftBehind(L"its loaded classes hive could not be opened (" + errorText(status) + L")");
    }
    RegistryRoot classesRoot = classes ? RegistryRoot::owned(std::move(classes)) : RegistryRoot();
    // The two empty LoadedHive owners mark these hives as the system's, so nothing here unloads
    // them.
    return opened(makeOtherUserProfile(entry.sid, entry.profileFolder, RegistryRoot::owned(std::move(hive)),
                                       std::move(classesRoot)),
                  LoadedHive(), LoadedHive());
}

// Loads `file` as HKEY_USERS\name and opens it; on failure nothing stays loaded.
LSTATUS loadAndOpen(const std::wstring& name, const std::wstring& file, const HiveCalls& calls, LoadedHive& hive,
                    common::UniqueHkey& key) {
    const LSTATUS loadStatus = calls.load(name, file);
    if (loadStatus != ERROR_SUCCESS) {
        return loadStatus;
    }
    // Ownership starts right after the load, before the open that may fail.
    hive = LoadedHive(name, calls.unload);
    const LSTATUS openStatus = calls.openLoaded(name, kRootAccess, key);
    if (openStatus != ERROR_SUCCESS) {
        // No key is open at this point, so the unload is not blocked by one. The caller gets the
        // open error, while an unload error is only logged.
        hive.unload();
    }
    return openStatus;
}

std::wstring loadFailure(const wchar_t* file, LSTATUS status) {
    if (isInUse(status)) {
        // Loading is tried only after no key was found under the SID, which is why the text can
        // say that the hive is not loaded there.
        return std::wstring(L"its hive ") + file + L" is in use, but not loaded under HKEY_USERS";
    }
    return std::wstring(L"its hive ") + file + L" could not be loaded (" + errorText(status) + L")";
}

ProfileAccess openSignedOut(const ProfileEntry& entry, const HiveCalls& calls) {
    // The owner is declared before the key, so on an early return the key closes first and the
    // hive can then be unloaded.
    LoadedHive userHive;
    common::UniqueHkey hive;
    LSTATUS status = loadAndOpen(temporaryHiveName(entry.sid, L""), entry.profileFolder + L"\\" + kUserHiveFile,
                                 calls, userHive, hive);
    if (status != ERROR_SUCCESS) {
        // A missing user hive ends the attempt, since there would be no root to work on; a missing
        // classes hive further down does not.
        if (isMissingFile(status)) {
            return leftBehind(std::wstring(L"it has no ") + kUserHiveFile);
        }
        return leftBehind(loadFailure(kUserHiveFile, status));
    }
    LoadedHive classesHive;
    common::UniqueHkey classes;
    status = loadAndOpen(temporaryHiveName(entry.sid, kClassesSuffix),
                         entry.profileFolder + L"\\" + kClassesHiveFile, calls, classesHive, classes);
    if (status != ERROR_SUCCESS && !isMissingFile(status)) {
        // The key closes before its hive, which its owner unloads on the way out.
        hive.reset();
        return leftBehind(loadFailure(L"UsrClass.dat", status));
    }
    RegistryRoot classesRoot = classes ? RegistryRoot::owned(std::move(classes)) : RegistryRoot();
    // The keys move into the profile and the hives into their owners, so both outlive this
    // function together inside the OpenedProfile.
    return opened(makeOtherUserProfile(entry.sid, entry.profileFolder, RegistryRoot::owned(std::move(hive)),
                                       std::move(classesRoot)),
                  std::move(userHive), std::move(classesHive));
}

}  // namespace

// Initialization follows the order of declaration in the class, hives first, and destruction runs
// the other way round.
OpenedProfile::OpenedProfile(UserProfile profile, LoadedHive userHive, LoadedHive classesHive)
    : userHive_(std::move(userHive)), classesHive_(std::move(classesHive)), profile_(std::move(profile)) {}

std::wstring temporaryHiveName(const std::wstring& sid, const std::wstring& suffix) {
    // The process id keeps two runs, or a hive a cut-off run left loaded, apart.
    return L"TalvoUninstaller-" + std::to_wstring(GetCurrentProcessId()) + L"-" + sid + suffix;
}

ProfileAccess openProfile(const ProfileEntry& entry, const CallerIdentity& caller, const HiveCalls& calls) {
    // Tested first, so the caller's own hive is neither opened by SID nor loaded from its file.
    if (isCallersOwnProfile(caller, entry.sid)) {
        return opened(makeCurrentUserProfile(entry.sid), LoadedHive(), LoadedHive());
    }
    common::UniqueHkey hive;
    const LSTATUS status = calls.openLoaded(entry.sid, kRootAccess, hive);
    if (status == ERROR_SUCCESS) {
        return openSignedIn(entry, std::move(hive), calls);
    }
    // An error such as access denied means that a key may well exist there, so the file is not
    // loaded as if the user were signed out.
    if (!isMissingFile(status)) {
        return leftBehind(L"its loaded hive could not be opened (" + errorText(status) + L")");
    }
    return openSignedOut(entry, calls);
}

}  // namespace profiles
