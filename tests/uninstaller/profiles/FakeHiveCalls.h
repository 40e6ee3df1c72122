#pragma once

// Hive calls over a scratch key that stands in for HKEY_USERS: a hive "loads" as a key of its
// name there, and any file can be made to fail with a chosen error, as a hive that the system
// holds does on Windows.

#include "uninstaller/profiles/HiveLoading.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace profile_testing {

struct FakeHiveRecord {
    std::map<std::wstring, LSTATUS> loadFailures;  // by file path
    std::map<std::wstring, LSTATUS> openFailures;  // by name
    std::vector<std::pair<std::wstring, std::wstring>> loads;  // name, file
    std::vector<std::wstring> unloads;
    // What a hive file holds: run on the key as soon as the file is "loaded".
    std::map<std::wstring, std::function<void(HKEY)>> contents;  // by file path
    // Looks at a loaded key just before it is unloaded (Wine discards changes on unload).
    std::function<void(const std::wstring& name, HKEY)> beforeUnload;
};

class FakeHives {
public:
    // `users` stands in for HKEY_USERS and must outlive the calls.
    explicit FakeHives(HKEY users);

    // A hive the system loaded: the key users\name.
    void plantLoaded(const std::wstring& name);
    bool isLoaded(const std::wstring& name) const;

    profiles::HiveCalls calls() const;
    FakeHiveRecord& record() { return *record_; }

private:
    HKEY users_;
    std::shared_ptr<FakeHiveRecord> record_ = std::make_shared<FakeHiveRecord>();
};

}  // namespace profile_testing
