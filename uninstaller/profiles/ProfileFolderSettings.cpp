/*
 * Works out a user's folders from their own hive. Each folder goes through the same chain of two
 * registry keys and a default, and the first usable answer wins. The order of the lookups matters,
 * because a folder found early becomes a variable, or part of a default, for those after it.
 */
#include "uninstaller/profiles/ProfileFolderSettings.h"

#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/profiles/PathVariables.h"
#include "uninstaller/registry/Registry.h"

#include <optional>

namespace profiles {

namespace {

const wchar_t* const kUserShellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t* const kShellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Gives no value both for a missing setting and for one that can't be expanded or is no full
// folder path; only the latter is logged. The caller then tries its next source.
std::optional<std::wstring> folderFrom(HKEY hiveRoot, const wchar_t* key, const wchar_t* valueName,
                                       const PathVariables& variables) {
    const std::optional<std::wstring> setting = readRegistryString(hiveRoot, key, valueName);
    if (!setting) {
        return std::nullopt;
    }
    const std::optional<std::wstring> expanded = expandPathVariables(*setting, variables);
    std::optional<std::wstring> folder = expanded ? asFullFolderPath(*expanded) : std::nullopt;
    if (!folder) {
        LOG_DEBUG("Passed over the folder setting " << toNarrow(valueName) << " = " << toNarrow(*setting));
    }
    return folder;
}

// An unusable entry in the first key doesn't end the search: the second key is still asked before
// the default is taken.
std::wstring settingOrDefault(HKEY hiveRoot, const wchar_t* valueName, const PathVariables& variables,
                              const std::wstring& defaultFolder) {
    if (auto folder = folderFrom(hiveRoot, kUserShellFoldersKey, valueName, variables)) {
        return *folder;
    }
    if (auto folder = folderFrom(hiveRoot, kShellFoldersKey, valueName, variables)) {
        return *folder;
    }
    return defaultFolder;
}

}  // namespace

ProfileFolders readProfileFolders(HKEY hiveRoot, const std::wstring& profileFolder) {
    PathVariables variables = machinePathVariables();
    // The other user's folder, so that %USERPROFILE%\Desktop with the profile D:\Users\ab becomes
    // D:\Users\ab\Desktop.
    variables.emplace_back(L"USERPROFILE", profileFolder);
    ProfileFolders folders;
    folders.localAppData =
        settingOrDefault(hiveRoot, L"Local AppData", variables, profileFolder + L"\\AppData\\Local");
    // Added only once it is resolved, so the settings read below can build on it; the same holds
    // for APPDATA.
    variables.emplace_back(L"LOCALAPPDATA", folders.localAppData);
    folders.roamingAppData = settingOrDefault(hiveRoot, L"AppData", variables, profileFolder + L"\\AppData\\Roaming");
    variables.emplace_back(L"APPDATA", folders.roamingAppData);
    folders.desktop = settingOrDefault(hiveRoot, L"Desktop", variables, profileFolder + L"\\Desktop");
    // Programs lies in the Start menu, which lies in Roaming AppData, unless each is set apart.
    const std::wstring startMenu =
        settingOrDefault(hiveRoot, L"Start Menu", variables, folders.roamingAppData + L"\\Microsoft\\Windows\\Start Menu");
    // With no settings at all and the profile C:\Users\ab, this ends as
    // C:\Users\ab\AppData\Roaming\Microsoft\Windows\Start Menu\Programs.
    folders.startMenuPrograms = settingOrDefault(hiveRoot, L"Programs", variables, startMenu + L"\\Programs");
    return folders;
}

}  // namespace profiles
