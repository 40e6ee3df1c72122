// The engine works on whichever user its profile value names: a made-up user whose hive and
// classes are scratch keys and whose folders lie in a scratch folder loses the installation,
// while the user this process runs as, planted with the same installation, keeps every item.

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/ScratchUserTest.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/product/ProtocolHandlers.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/registry/Registry.h"
#include "uninstaller/removal/ExeUninstall.h"
#include "uninstaller/removal/ProductRemnants.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::pathExists;

const wchar_t* const kMadeUpSid = L"S-1-5-21-4242-4242-4242-1042";
// Below the test's own HKEY_LOCAL_MACHINE, so that nothing of the made-up user lies inside
// the current user's hive.
const wchar_t* const kMadeUpHive = L"MadeUpUsers\\S-1-5-21-4242-4242-4242-1042";
const wchar_t* const kMadeUpClasses = L"MadeUpUsers\\S-1-5-21-4242-4242-4242-1042_Classes";

const wchar_t* const kUninstallEntry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo";
const size_t kPlantedItemCount = 5 + 1 + 6 + 5 + 2;  // keys, Run value, protocol handlers, folders, shortcuts

class MadeUpUserRemoval : public engine_testing::ScratchUserTest {
protected:
    void SetUp() override {
        ScratchUserTest::SetUp();
        // The current user: HKCU and the shell's folders, with the same installation as canaries.
        ownDesktop = getSpecialFolderPath(CSIDL_DESKTOP);
        ASSERT_FALSE(ownDesktop.empty());
        engine_testing::plantExeInstallation(HKEY_CURRENT_USER,
                                             profile_testing::createKey(HKEY_CURRENT_USER, L"Software\\Classes").get(),
                                             folders.localAppData, ownDesktop, folders.programs);

        // The made-up user: their folders follow their own hive's settings, below their profile.
        profile_testing::setTextValue(HKEY_LOCAL_MACHINE,
                                      std::wstring(kMadeUpHive) + L"\\" + profile_testing::kUserShellFolders,
                                      L"Local AppData", L"%USERPROFILE%\\AppData\\Local", REG_EXPAND_SZ);
        common::UniqueHkey hive = profile_testing::createKey(HKEY_LOCAL_MACHINE, kMadeUpHive);
        common::UniqueHkey classes = profile_testing::createKey(HKEY_LOCAL_MACHINE, kMadeUpClasses);
        madeUp = std::make_unique<profiles::UserProfile>(
            profiles::makeOtherUserProfile(kMadeUpSid, madeUpFolder, profiles::RegistryRoot::owned(std::move(hive)),
                                           profiles::RegistryRoot::owned(std::move(classes))));
        ASSERT_EQ(toNarrow(madeUp->localAppData()), toNarrow(madeUpFolder + L"\\AppData\\Local"));
        for (const std::wstring& folder : {madeUp->localAppData(), madeUp->desktop(), madeUp->startMenuPrograms()}) {
            testing_support::createFolders(folder);
        }
        engine_testing::plantExeInstallation(madeUp->hiveRoot(), madeUp->classesRoot(), madeUp->localAppData(),
                                             madeUp->desktop(), madeUp->startMenuPrograms());
    }

    void TearDown() override {
        DeleteFileW((ownDesktop + L"\\Talvo.lnk").c_str());
        madeUp.reset();
    }

    std::vector<std::wstring> madeUpItems() const {
        return engine_testing::presentExeItems(madeUp->hiveRoot(), madeUp->classesRoot(), madeUp->localAppData(),
                                               madeUp->desktop(), madeUp->startMenuPrograms());
    }

    std::vector<std::wstring> ownItems() const {
        common::UniqueHkey classes = profile_testing::createKey(HKEY_CURRENT_USER, L"Software\\Classes");
        return engine_testing::presentExeItems(HKEY_CURRENT_USER, classes.get(), folders.localAppData, ownDesktop,
                                               folders.programs);
    }

    std::wstring ownDesktop;
    std::wstring madeUpFolder = root.child(L"Profiles\\madeup");
    std::unique_ptr<profiles::UserProfile> madeUp;
};

TEST_F(MadeUpUserRemoval, DiscoveryAndTheRemnantCheckReadTheMadeUpUsersHiveAndFolders) {
    const size_t plantedCount = madeUpItems().size();
    ASSERT_EQ(plantedCount, kPlantedItemCount);

    EXPECT_TRUE(isExeInstalled(*madeUp));
    EXPECT_EQ(toNarrow(getExeInstallFolder(*madeUp)), toNarrow(madeUp->localAppData() + L"\\BrantEmber\\"));
    EXPECT_EQ(toNarrow(getUpdateFolder(*madeUp)), toNarrow(madeUp->localAppData() + L"\\BrantEmberLauncher"));
    const std::vector<std::wstring> remaining = uninstaller::findRemainingProductItems(*madeUp, getModulePath());
    ASSERT_FALSE(remaining.empty());
    for (const std::wstring& item : remaining) {
        // Registry items are named as the user's own; every file is the made-up user's.
        EXPECT_TRUE(item.rfind(L"HKCU\\", 0) == 0 || item.rfind(madeUpFolder + L"\\", 0) == 0) << toNarrow(item);
    }

    // Once the made-up user's entry is gone, their discovery says so while the current user's does not.
    ASSERT_EQ(deleteRegistryTree(madeUp->hiveRoot(), kUninstallEntry), ERROR_SUCCESS);
    EXPECT_FALSE(isExeInstalled(*madeUp));
    EXPECT_TRUE(isExeInstalled(currentUser()));
}

TEST_F(MadeUpUserRemoval, TheWholeUninstallTakesTheMadeUpUsersInstallationAndNothingOfTheCurrentUser) {
    const std::vector<std::wstring> ownBefore = ownItems();
    // A client of each user runs: only the made-up user's may end.
    std::vector<engine_testing::ChildProcess> clients;
    for (const std::wstring& localAppData : {madeUp->localAppData(), folders.localAppData}) {
        const std::wstring image = localAppData + L"\\BrantEmber\\Talvo.exe";
        ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), image.c_str(), FALSE));
        clients.push_back(engine_testing::startChildRole(image, L"SleepUntilKilled"));
        ASSERT_TRUE(clients.back().process) << toNarrow(image);
    }

    auto procedure = std::make_shared<uninstaller::ExeUninstall>(*madeUp);
    procedure->uninstall(uninstaller::UninstallThreadParams{});

    const bool madeUpClientEnded = engine_testing::waitForExit(clients[0], 20000);
    const bool ownClientRuns = WaitForSingleObject(clients[1].process.get(), 0) == WAIT_TIMEOUT;
    for (const auto& client : clients) {
        TerminateProcess(client.process.get(), 0);
        engine_testing::waitForExit(client, 20000);
    }
    EXPECT_TRUE(madeUpClientEnded);
    EXPECT_TRUE(ownClientRuns);
    EXPECT_EQ(madeUpItems(), std::vector<std::wstring>{});
    EXPECT_EQ(uninstaller::findRemainingProductItems(*madeUp, getModulePath()), std::vector<std::wstring>{});
    EXPECT_EQ(ownItems(), ownBefore);
    EXPECT_EQ(ownBefore.size(), kPlantedItemCount);
    EXPECT_TRUE(pathExists(folders.localAppData + L"\\BrantEmber\\Talvo.exe"));
    // The made-up user's hive and profile folder themselves stay.
    EXPECT_TRUE(profile_testing::keyExists(HKEY_LOCAL_MACHINE, kMadeUpHive));
    EXPECT_TRUE(pathExists(madeUp->localAppData()));
}

// A user without a classes hive has no protocol handlers: the steps pass over them, and the
// current user's, under their own classes, stay.
TEST_F(MadeUpUserRemoval, AProfileWithoutAClassesRootHasNoClassesItems) {
    const profiles::UserProfile withoutClasses = profiles::makeOtherUserProfile(
        kMadeUpSid, madeUpFolder, profiles::RegistryRoot::borrowed(madeUp->hiveRoot()), profiles::RegistryRoot());

    uninstaller::ExeUninstall(withoutClasses).cleanRegistry();
    const std::vector<std::wstring> remaining = uninstaller::findItemsLeftBySteps(withoutClasses, getModulePath());

    for (const std::wstring& item : remaining) {
        EXPECT_EQ(item.find(L"Classes"), std::wstring::npos) << toNarrow(item);
    }
    EXPECT_FALSE(registryKeyExists(madeUp->hiveRoot(), L"SOFTWARE\\Brant\\Ember"));
    for (const std::wstring& name : getProtocolHandlerNames()) {
        EXPECT_TRUE(registryKeyExists(madeUp->classesRoot(), name)) << toNarrow(name);
        EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\" + name)) << toNarrow(name);
    }
}

}  // namespace
