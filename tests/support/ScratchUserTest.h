#pragma once

#include "tests/support/EngineTestHelpers.h"
#include "tests/support/RegistryOverride.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/profiles/ProfileFactories.h"

#include <gtest/gtest.h>

#include <string>

namespace engine_testing {

// A fixture whose user is a scratch one: redirected HKCU and HKLM, and shell folders and TMP
// inside a temporary folder, so the engine removes nothing of the real user.
class ScratchUserTest : public ::testing::Test {
protected:
    void SetUp() override { redirectShellFolders(folders); }

    std::wstring local(const std::wstring& relative) const { return folders.localAppData + L"\\" + relative; }

    // The scratch user as the run makes it at its start: made after the test has set up what
    // the start would find (the shell's folders, HKCU\Software\Classes).
    static profiles::UserProfile currentUser() { return profiles::makeCurrentUserProfile(L""); }

    testing_support::TempFolder root;
    testing_support::RegistryOverride registry;
    UserFolders folders = createUserFolders(root.child(L"user"));
    ScopedEnvironmentVariable temp{L"TMP", folders.temp};
};

}  // namespace engine_testing
