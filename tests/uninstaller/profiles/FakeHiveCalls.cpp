#include "tests/uninstaller/profiles/FakeHiveCalls.h"

#include "tests/support/TempFolder.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"

namespace profile_testing {

FakeHives::FakeHives(HKEY users) : users_(users) {}

void FakeHives::plantLoaded(const std::wstring& name) { createKey(users_, name); }

bool FakeHives::isLoaded(const std::wstring& name) const { return keyExists(users_, name); }

profiles::HiveCalls FakeHives::calls() const {
    profiles::HiveCalls calls;
    HKEY users = users_;
    std::shared_ptr<FakeHiveRecord> record = record_;
    calls.openLoaded = [users, record](const std::wstring& name, REGSAM access, common::UniqueHkey& key) {
        const auto failure = record->openFailures.find(name);
        if (failure != record->openFailures.end()) {
            return failure->second;
        }
        return RegOpenKeyExW(users, name.c_str(), 0, access, key.put());
    };
    calls.load = [users, record](const std::wstring& name, const std::wstring& file) {
        // Noted before any check, so attempts that fail are in the list too.
        record->loads.emplace_back(name, file);
        // A planted failure comes before the check for the file, so it also applies to a file that
        // does not exist.
        const auto failure = record->loadFailures.find(file);
        if (failure != record->loadFailures.end()) {
            return failure->second;
        }
        if (!testing_support::pathExists(file)) {
            // The casts keep each return an LSTATUS, because a lambda without a stated return type
            // needs the same type in all its returns.
            return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        }
        if (keyExists(users, name)) {
            return static_cast<LSTATUS>(ERROR_ALREADY_EXISTS);
        }
        // setTextValue creates the missing key, so this write is also what makes the hive count as
        // loaded.
        setTextValue(users, name, L"LoadedFrom", file);
        const auto contents = record->contents.find(file);
        if (contents != record->contents.end()) {
            contents->second(createKey(users, name).get());
        }
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    };
    calls.unload = [users, record](const std::wstring& name) {
        record->unloads.push_back(name);
        if (record->beforeUnload && keyExists(users, name)) {
            record->beforeUnload(name, createKey(users, name).get());
        }
        return RegDeleteTreeW(users, name.c_str()) == ERROR_SUCCESS && RegDeleteKeyW(users, name.c_str()) == ERROR_SUCCESS
                   ? static_cast<LSTATUS>(ERROR_SUCCESS)
                   : static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    };
    return calls;
}

}  // namespace profile_testing
