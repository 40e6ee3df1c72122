#pragma once

// The registry hives of other users, below HKEY_USERS: the calls that open and load them, and
// an owner that unloads what this program loaded.

#include "common/ScopedHandles.h"

#include <windows.h>

#include <functional>
#include <string>

namespace profiles {

// The system calls that hive access is made of; tests replace them to show a hive in use,
// a classes hive and a refused load, which this machine cannot produce.
struct HiveCalls {
    // Opens HKEY_USERS\name with `access`; ERROR_FILE_NOT_FOUND when no hive is loaded there.
    std::function<LSTATUS(const std::wstring& name, REGSAM access, common::UniqueHkey& key)> openLoaded;
    // Loads the hive file as HKEY_USERS\name (the backup and restore privileges enabled).
    std::function<LSTATUS(const std::wstring& name, const std::wstring& file)> load;
    std::function<LSTATUS(const std::wstring& name)> unload;
};

HiveCalls systemHiveCalls();

// A hive this program loaded, unloaded when the owner ends. Move-only. Every key opened below
// it must be closed first: the system refuses to unload a hive that has open keys.
class LoadedHive {
public:
    LoadedHive() = default;
    LoadedHive(std::wstring name, std::function<LSTATUS(const std::wstring&)> unload);
    ~LoadedHive();
    LoadedHive(LoadedHive&& other) noexcept;
    LoadedHive& operator=(LoadedHive&& other) noexcept;
    LoadedHive(const LoadedHive&) = delete;
    LoadedHive& operator=(const LoadedHive&) = delete;

    // Its name below HKEY_USERS; empty when this owner holds nothing.
    const std::wstring& name() const { return name_; }

    // Unloads now; a failure is logged at Warn and given back. Afterwards the owner holds nothing.
    LSTATUS unload();

private:
    std::wstring name_;
    std::function<LSTATUS(const std::wstring&)> unload_;
};

}  // namespace profiles
