#pragma once

#include "common/ScopedHandles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace profiles {

// Enables privileges the process token holds for a scope, and puts their previous state back
// at its end, so that the backup and restore rights are on only around the calls that need them.
class EnabledPrivileges {
public:
    explicit EnabledPrivileges(const std::vector<std::wstring>& names);
    ~EnabledPrivileges();
    EnabledPrivileges(const EnabledPrivileges&) = delete;
    EnabledPrivileges& operator=(const EnabledPrivileges&) = delete;

    // False when the token lacks one of them (the calls that need it will then refuse).
    bool allEnabled() const { return allEnabled_; }

private:
    common::UniqueHandle token_;
    std::vector<ULONGLONG> previousState_;  // TOKEN_PRIVILEGES, aligned
    bool changed_ = false;
    bool allEnabled_ = false;
};

}  // namespace profiles
