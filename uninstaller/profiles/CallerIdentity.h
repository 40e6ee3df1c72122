#pragma once

#include <string>

namespace profiles {

// Who runs this program, as its token says. Passed in as a value, so that the SYSTEM account
// and a user without elevation, which this machine cannot produce, can be given by tests.
struct CallerIdentity {
    std::wstring sid;  // "S-1-5-21-...", "S-1-5-18" for SYSTEM; empty when the token could not be read
    bool isSystem = false;
    bool isElevated = false;
};

// Reads the process token; a token that cannot be read gives an identity with no rights.
CallerIdentity readCallerIdentity();

// Only an administrator's elevated token or SYSTEM may work on other users' profiles.
bool mayRemoveForEveryProfile(const CallerIdentity& caller);

// Whether the profile of `sid` is the caller's own, whose hive is the process's current user key. Never for
// SYSTEM, whose own hive holds no user's installation.
bool isCallersOwnProfile(const CallerIdentity& caller, const std::wstring& sid);

}  // namespace profiles
