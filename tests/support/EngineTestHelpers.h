#pragma once

// Helpers for the uninstall engine's tests: a user hive that child processes can share,
// redirected shell folders, child processes made from this test program, version stamps.

#include "common/ScopedHandles.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine_testing {

// A scratch key under the real HKEY_CURRENT_USER that stands in for the user's hive, in this
// process (overrideCurrentUser) and in child processes (TALVO_ENGINE_USER_HIVE).
class ScratchUserHive {
public:
    ScratchUserHive();
    ~ScratchUserHive();
    ScratchUserHive(const ScratchUserHive&) = delete;
    ScratchUserHive& operator=(const ScratchUserHive&) = delete;

    const std::wstring& path() const { return path_; }
    void overrideCurrentUser();

private:
    std::wstring path_;
    common::UniqueHkey key_;
    bool overridden_ = false;
};

// In a child process: redirects HKEY_CURRENT_USER to the hive its parent named.
bool overrideCurrentUserFromEnvironment();

// Points the user's local application-data, desktop and Start-menu programs folders, as the
// shell reads them from HKEY_CURRENT_USER, at the given folders (which must exist).
void redirectShellFolders(const std::wstring& localAppData, const std::wstring& desktop, const std::wstring& programs);

// The per-user folders of a planted user under one root: Local, Desktop, Programs and Temp.
struct UserFolders {
    std::wstring localAppData;
    std::wstring desktop;
    std::wstring programs;
    std::wstring temp;  // with its trailing backslash, as GetTempPathW gives it
};
UserFolders createUserFolders(const std::wstring& root);
void redirectShellFolders(const UserFolders& folders);

// Sets an environment variable of this process (inherited by its children) for a scope.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const std::wstring& name, const std::wstring& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> previous_;
};

std::optional<std::wstring> environmentValue(const std::wstring& name);

// True inside a child process started by startChildRole.
bool isChildProcess();

std::wstring ownExePath();

// Starts `exePath` (a copy of this test program) running only the test EngineChild.<role>.
struct ChildProcess {
    common::UniqueHandle process;
    DWORD processId = 0;
};
ChildProcess startChildRole(const std::wstring& exePath, const std::wstring& role,
                            const std::wstring& workingFolder = {});
bool waitForExit(const ChildProcess& child, DWORD milliseconds);
DWORD exitCodeOf(const ChildProcess& child);

// Polls `condition` every 50 ms until it holds or `milliseconds` have passed.
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds);

// Writes a version resource with this product (and file) version into an executable.
bool stampProductVersion(const std::wstring& exePath, WORD major, WORD minor, WORD build, WORD revision);

long long fileSize(const std::wstring& path);
std::vector<std::wstring> folderEntries(const std::wstring& folder);
bool isFolder(const std::wstring& path);

// The HKCU keys that the exe uninstall removes as whole trees (the Run value aside).
std::vector<std::wstring> productTreeKeys();

// The same below a user's hive root, without the protocol handlers, which are below their classes.
std::vector<std::wstring> productHiveKeys();

// What one user's exe installation leaves below the given roots and folders (which must exist):
// entry, keys, Run value, protocol handlers (none without `classes`), the five application-data
// folders with a file each, and both shortcuts.
void plantExeInstallation(HKEY hive, HKEY classes, const std::wstring& localAppData, const std::wstring& desktop,
                          const std::wstring& programs);
// The items of such an installation that are still there, in planting order.
std::vector<std::wstring> presentExeItems(HKEY hive, HKEY classes, const std::wstring& localAppData,
                                          const std::wstring& desktop, const std::wstring& programs);

}  // namespace engine_testing
