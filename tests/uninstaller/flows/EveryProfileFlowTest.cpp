// /allusers on planted profiles: ProfileList entries in the test's HKEY_LOCAL_MACHINE, profile
// folders in a scratch folder, and hives behind the fake hive calls (a signed-in user's as a
// loaded key, a signed-out user's "loaded" from its file), with the caller given as a value.

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"
#include "tests/uninstaller/flows/FlowLogLines.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/ScratchUserTest.h"
#include "tests/support/UnixLinks.h"
#include "tests/uninstaller/profiles/FakeHiveCalls.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"
#include "uninstaller/flows/EveryProfileFlow.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/run/FlowMutex.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::pathExists;

const wchar_t* const kOwnSid = L"S-1-5-21-9-9-9-500";
const wchar_t* const kBobSid = L"S-1-5-21-1-2-3-1001";
const wchar_t* const kCarolSid = L"S-1-5-21-1-2-3-1002";
const size_t kPlantedItemCount = 5 + 1 + 6 + 5 + 2;  // keys, Run value, protocol handlers, folders, shortcuts

using flow_testing::flowLines;

// Another user as the ProfileList, their hive and their profile folder show them.
struct PlantedUser {
    std::wstring sid;
    std::wstring profileFolder;
    profiles::ProfileFolders folders;  // as their hive names them: the defaults below the profile
};

class EveryProfileFlowTest : public engine_testing::ScratchUserTest {
protected:
    void SetUp() override {
        ScratchUserTest::SetUp();
        flowLines()->clear();
        ownDesktop = getSpecialFolderPath(CSIDL_DESKTOP);
        ASSERT_FALSE(ownDesktop.empty());
    }

    void TearDown() override { DeleteFileW((ownDesktop + L"\\Talvo.lnk").c_str()); }

    // A user of the ProfileList with their folders; their hive is not there yet.
    PlantedUser plantUser(const std::wstring& sid, const std::wstring& name) {
        PlantedUser user{sid, root.child(L"Profiles\\" + name), {}};
        testing_support::createFolders(user.profileFolder);
        profile_testing::plantProfileListEntry(sid, user.profileFolder, REG_SZ);
        // An empty hive names no folders: they are the defaults below the profile folder.
        const common::UniqueHkey empty = profile_testing::createKey(HKEY_CURRENT_USER, L"EmptyHive");
        user.folders = profiles::makeOtherUserProfile(sid, user.profileFolder,
                                                      profiles::RegistryRoot::borrowed(empty.get()),
                                                      profiles::RegistryRoot())
                           .folders();
        for (const std::wstring& folder : {user.folders.localAppData, user.folders.desktop,
                                           user.folders.startMenuPrograms}) {
            testing_support::createFolders(folder);
        }
        return user;
    }

    // Signed in: the system has their hives loaded below HKEY_USERS.
    PlantedUser plantSignedInUser(const std::wstring& sid, const std::wstring& name, bool installed) {
        PlantedUser user = plantUser(sid, name);
        hives.plantLoaded(sid);
        hives.plantLoaded(sid + L"_Classes");
        if (installed) {
            engine_testing::plantExeInstallation(hiveOf(sid).get(), classesOf(sid).get(), user.folders.localAppData,
                                                 user.folders.desktop, user.folders.startMenuPrograms);
        }
        return user;
    }

    common::UniqueHkey hiveOf(const std::wstring& sid) const { return profile_testing::createKey(users.get(), sid); }
    common::UniqueHkey classesOf(const std::wstring& sid) const {
        return profile_testing::createKey(users.get(), sid + L"_Classes");
    }

    std::vector<std::wstring> itemsOf(const PlantedUser& user) const {
        return engine_testing::presentExeItems(hiveOf(user.sid).get(), classesOf(user.sid).get(),
                                               user.folders.localAppData, user.folders.desktop,
                                               user.folders.startMenuPrograms);
    }

    // The caller's own installation, in HKCU and the shell's folders; `listed`: their profile is
    // in the ProfileList (SYSTEM's is not).
    void plantOwnInstallation(bool listed) {
        engine_testing::plantExeInstallation(HKEY_CURRENT_USER,
                                             profile_testing::createKey(HKEY_CURRENT_USER, L"Software\\Classes").get(),
                                             folders.localAppData, ownDesktop, folders.programs);
        if (listed) {
            profile_testing::plantProfileListEntry(kOwnSid, root.child(L"user"), REG_SZ);
        }
    }

    std::vector<std::wstring> ownItems() const {
        return engine_testing::presentExeItems(
            HKEY_CURRENT_USER, profile_testing::createKey(HKEY_CURRENT_USER, L"Software\\Classes").get(),
            folders.localAppData, ownDesktop, folders.programs);
    }

    int runFlow(const profiles::CallerIdentity& caller = {kOwnSid, false, true}) {
        uninstaller::EveryProfileSystem system{caller, hives.calls(), HKEY_LOCAL_MACHINE};
        const int exitCode = uninstaller::runEveryProfileFlow(system);
        ember::drainLogQueue(std::chrono::seconds(10));
        return exitCode;
    }

    bool logged(const std::string& text) const { return flowLines()->contains(text); }

    std::wstring ownDesktop;
    common::UniqueHkey users = profile_testing::createKey(HKEY_CURRENT_USER, L"Users");
    profile_testing::FakeHives hives{users.get()};
};

struct CallerCase {
    const char* name;
    profiles::CallerIdentity caller;
    int exitCode;
    bool removed;
    bool ownRemoved;
};

void PrintTo(const CallerCase& callerCase, std::ostream* stream) { *stream << callerCase.name; }

class EveryProfileCallers : public EveryProfileFlowTest, public ::testing::WithParamInterface<CallerCase> {};

// An elevated administrator and SYSTEM remove the installation of every profile, the caller's
// own among them, with one line per profile; a user without elevation touches nothing.
TEST_P(EveryProfileCallers, OnlyAnElevatedAdministratorOrSystemRemovesEveryProfile) {
    const CallerCase& testCase = GetParam();
    plantOwnInstallation(!testCase.caller.isSystem);
    const PlantedUser bob = plantSignedInUser(kBobSid, L"bob", true);
    const PlantedUser carol = plantSignedInUser(kCarolSid, L"carol", false);

    EXPECT_EQ(runFlow(testCase.caller), testCase.exitCode);

    EXPECT_EQ(itemsOf(bob).size(), testCase.removed ? 0u : kPlantedItemCount);
    EXPECT_TRUE(itemsOf(carol).empty());
    EXPECT_TRUE(hives.isLoaded(kBobSid)) << "a hive the system loaded stays loaded";
    EXPECT_TRUE(hives.record().unloads.empty());
    // SYSTEM's own hive and folders hold nobody's installation and are never looked at.
    EXPECT_EQ(ownItems().size(), testCase.ownRemoved ? 0u : kPlantedItemCount);
    if (!testCase.removed) {
        EXPECT_TRUE(logged("/allusers needs an elevated administrator or SYSTEM; nothing was changed"));
        return;
    }
    EXPECT_TRUE(logged("Profile " + toNarrow(kBobSid) + " (" + toNarrow(bob.profileFolder) + "): removed"));
    EXPECT_TRUE(logged("Profile " + toNarrow(kCarolSid) + " (" + toNarrow(carol.profileFolder) + "): not installed"));
}

INSTANTIATE_TEST_SUITE_P(Callers, EveryProfileCallers,
                         ::testing::Values(CallerCase{"Administrator", {kOwnSid, false, true}, 0, true, true},
                                           CallerCase{"System", {L"S-1-5-18", true, false}, 0, true, false},
                                           CallerCase{"NotElevated", {kOwnSid, false, false}, 5, false, false}),
                         [](const ::testing::TestParamInfo<CallerCase>& info) { return std::string(info.param.name); });

TEST_F(EveryProfileFlowTest, AHeldFileInOneProfileGives1603AndTheOthersAreClean) {
    const PlantedUser bob = plantSignedInUser(kBobSid, L"bob", true);
    const PlantedUser carol = plantSignedInUser(kCarolSid, L"carol", true);
    const std::wstring held = bob.folders.localAppData + L"\\BrantEmber\\sub\\file.txt";
    common::UniqueHandle holder(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);

    EXPECT_EQ(runFlow(), 1603);

    EXPECT_TRUE(itemsOf(carol).empty());
    EXPECT_TRUE(pathExists(held));
    EXPECT_TRUE(logged("Left behind: " + toNarrow(held)));
    EXPECT_TRUE(logged("Profile " + toNarrow(kBobSid) + " (" + toNarrow(bob.profileFolder) + "): items left behind"));
    EXPECT_TRUE(logged("Profile " + toNarrow(kCarolSid) + " (" + toNarrow(carol.profileFolder) + "): removed"));
}

TEST_F(EveryProfileFlowTest, NoProfileWithTheProductGives1605AndChangesNothing) {
    const PlantedUser bob = plantSignedInUser(kBobSid, L"bob", false);
    testing_support::writeTextFile(bob.folders.localAppData + L"\\Other\\keep.txt", "x");

    EXPECT_EQ(runFlow(), 1605);

    EXPECT_TRUE(pathExists(bob.folders.localAppData + L"\\Other\\keep.txt"));
    EXPECT_TRUE(logged("Profile " + toNarrow(kBobSid) + " (" + toNarrow(bob.profileFolder) + "): not installed"));
}

TEST_F(EveryProfileFlowTest, RunsWhileAnotherFlowHoldsTheMutexEndWith1618AndChangeNothing) {
    const PlantedUser bob = plantSignedInUser(kBobSid, L"bob", true);
    common::UniqueHandle otherFlow(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
    ASSERT_TRUE(otherFlow);

    EXPECT_EQ(runFlow(), 1618);

    EXPECT_EQ(itemsOf(bob).size(), kPlantedItemCount);
}

// A signed-out user's hives are loaded for the run and unloaded after it; the keys are gone
// from the loaded hive before the unload (Wine would throw the change away with the unload).
TEST_F(EveryProfileFlowTest, ASignedOutUsersHiveIsCleanedWhileLoadedAndUnloadedAfterwards) {
    const PlantedUser carol = plantUser(kCarolSid, L"carol");
    const std::wstring hiveFile = carol.profileFolder + L"\\NTUSER.DAT";
    const std::wstring classesFile = carol.profileFolder + L"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat";
    testing_support::writeTextFile(hiveFile, "hive");
    testing_support::writeTextFile(classesFile, "classes");
    hives.record().contents[hiveFile] = [&carol](HKEY hive) {
        engine_testing::plantExeInstallation(hive, nullptr, carol.folders.localAppData, carol.folders.desktop,
                                             carol.folders.startMenuPrograms);
    };
    std::vector<std::wstring> itemsAtUnload;
    bool unloadedUserHive = false;
    hives.record().beforeUnload = [&](const std::wstring& name, HKEY key) {
        if (name.find(L"_Classes") == std::wstring::npos) {
            unloadedUserHive = true;
            itemsAtUnload = engine_testing::presentExeItems(key, nullptr, carol.folders.localAppData,
                                                            carol.folders.desktop, carol.folders.startMenuPrograms);
        }
    };

    EXPECT_EQ(runFlow(), 0);

    ASSERT_EQ(hives.record().loads.size(), 2u);
    EXPECT_EQ(hives.record().unloads.size(), 2u);
    EXPECT_TRUE(unloadedUserHive);
    EXPECT_EQ(itemsAtUnload, std::vector<std::wstring>{});
    for (const auto& [name, file] : hives.record().loads) {
        EXPECT_FALSE(hives.isLoaded(name)) << toNarrow(name);
    }
    EXPECT_TRUE(logged("Profile " + toNarrow(kCarolSid) + " (" + toNarrow(carol.profileFolder) + "): removed"));
}

// A signed-out user whose hive file is held elsewhere (not loaded under HKEY_USERS) cannot be
// reached: left behind with a Warn line, 1603, while the others are cleaned.
TEST_F(EveryProfileFlowTest, AProfileWhoseHiveIsInUseElsewhereIsLeftBehindAndTheOthersAreCleaned) {
    const PlantedUser bob = plantSignedInUser(kBobSid, L"bob", true);
    const PlantedUser carol = plantUser(kCarolSid, L"carol");
    const std::wstring hiveFile = carol.profileFolder + L"\\NTUSER.DAT";
    testing_support::writeTextFile(hiveFile, "hive");
    hives.record().loadFailures[hiveFile] = ERROR_SHARING_VIOLATION;

    EXPECT_EQ(runFlow(), 1603);

    EXPECT_TRUE(itemsOf(bob).empty());
    EXPECT_TRUE(logged("Profile " + toNarrow(kCarolSid) + " (" + toNarrow(carol.profileFolder) +
                       "): left behind, its hive NTUSER.DAT is in use, but not loaded under HKEY_USERS"));
    EXPECT_TRUE(logged("Profile " + toNarrow(kBobSid) + " (" + toNarrow(bob.profileFolder) + "): removed"));
    EXPECT_TRUE(hives.record().unloads.empty());
}

// A user can make a folder on the way a link to anywhere; what lies behind it is never touched
// and the item counts as left.
TEST_F(EveryProfileFlowTest, ALinkOnTheWayLeavesTheItemAndNothingOutsideIsTouched) {
    const PlantedUser bob = plantSignedInUser(kBobSid, L"bob", true);
    const std::wstring outside = root.child(L"Outside");
    testing_support::writeTextFile(outside + L"\\Brant Ember\\keep.txt", "canary");
    testing_support::removeTreeForTest(bob.folders.localAppData + L"\\Programs");
    // From <root>\Profiles\bob\AppData\Local up to <root>.
    ASSERT_TRUE(testing_support::createUnixSymlink(bob.folders.localAppData, L"../../../../Outside", L"Programs"));

    EXPECT_EQ(runFlow(), 1603);

    EXPECT_EQ(testing_support::readTextFile(outside + L"\\Brant Ember\\keep.txt"), "canary");
    EXPECT_TRUE(logged("Link on the way, left alone: "));
    EXPECT_FALSE(pathExists(bob.folders.localAppData + L"\\BrantEmber"));
    EXPECT_TRUE(logged("Profile " + toNarrow(kBobSid) + " (" + toNarrow(bob.profileFolder) + "): items left behind"));
}

// Without /allusers an administrator with no installation of their own hears of the others.
TEST_F(EveryProfileFlowTest, TheOtherProfilesWithTheProductAreCountedWithoutTheCallersOwn) {
    plantOwnInstallation(true);
    plantSignedInUser(kBobSid, L"bob", true);
    plantSignedInUser(kCarolSid, L"carol", false);
    const uninstaller::EveryProfileSystem system{{kOwnSid, false, true}, hives.calls(), HKEY_LOCAL_MACHINE};

    EXPECT_EQ(uninstaller::countOtherProfilesWithInstallation(system), 1);
}

}  // namespace
