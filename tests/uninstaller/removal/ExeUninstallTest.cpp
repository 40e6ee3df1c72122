/*
 * Runs the uninstall against planted registry keys, folders and shortcuts, then checks both what
 * went and what had to stay. Items are planted under HKEY_CURRENT_USER and in the fixture's
 * folders, and currentUser() gives the profile that the procedure works on. Some tests run the
 * whole uninstall through the fixture and compare the callback's reports, while others call single
 * steps such as cleanRegistry directly. Almost every planted product item has a neighbour or a
 * counter-case, so that removing too much fails as surely as removing too little.
 */
#include "common/PathUtils.h"
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/ScratchUserTest.h"
#include "uninstaller/registry/Registry.h"
#include "uninstaller/removal/ExeUninstall.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::createFolders;
using testing_support::createRegistryKey;
using testing_support::pathExists;
using testing_support::registryValueExists;
using testing_support::setRegistryString;
using testing_support::writeTextFile;

const wchar_t* const kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kClientSettingsKey = L"SOFTWARE\\Brant\\Ember";
const wchar_t* const kNativeClientKey = L"SOFTWARE\\Brant Ember Native";
const wchar_t* const kTeamsKey = L"Software\\Brant Systems, Inc.\\Talvo Teams";
const wchar_t* const kUninstallEntry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo";
const wchar_t* const kUserUpgradeCode = L"SOFTWARE\\Microsoft\\Installer\\UpgradeCodes\\3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B";
const wchar_t* const kMachineUpgradeCode =
    L"SOFTWARE\\Classes\\Installer\\UpgradeCodes\\6D8F0A2C4E6B8D0F1A3C5E7B9D1F3A5C";

// Relative to the folder that local() resolves against. The first entry lies inside Programs,
// which other programs share, so only the subfolder may go.
const wchar_t* const kRemovedFolders[] = {L"Programs\\Brant Ember", L"BrantEmberLauncher", L"BrantEmberLauncher_arm",
                                          L"BrantEmber", L"BrantTalvoLauncher"};

// Both callbacks write to one list, so a single comparison checks values, order and count. A
// request for self-removal would show up as an extra "self" among the percentages.
class RecordingCallback : public uninstaller::IUninstallCallback {
public:
    void onProgress(int percent) override { reports.push_back(std::to_wstring(percent)); }
    void onSelfRemovalRequired() override { reports.push_back(L"self"); }
    std::vector<std::wstring> reports;
};

class ExeUninstallTest : public engine_testing::ScratchUserTest {
protected:
    // Each call builds a new procedure and a new observer, so a second call in one test starts
    // from what the first left on disk and in the registry, with an empty report list.
    std::vector<std::wstring> runUninstall() {
        const profiles::UserProfile user = currentUser();
        auto procedure = std::make_shared<uninstaller::ExeUninstall>(user);
        auto observer = std::make_shared<RecordingCallback>();
        procedure->addObserver(observer);
        procedure->uninstall(uninstaller::UninstallThreadParams{});
        return observer->reports;
    }
};

TEST_F(ExeUninstallTest, APlantedInstallationIsRemovedAndItsNeighboursStay) {
    // The value sits in a subkey, so a product key goes only if its whole tree is deleted; a plain
    // key deletion fails while subkeys exist.
    for (const auto& key : engine_testing::productTreeKeys()) {
        setRegistryString(HKEY_CURRENT_USER, key + L"\\Nested", L"Value", L"planted");
    }
    // The Run key is shared with other programs: only the product's value may go, never the key.
    setRegistryString(HKEY_CURRENT_USER, kRunKey, L"BrantEmber", L"C:\\client.exe");
    setRegistryString(HKEY_CURRENT_USER, kRunKey, L"OtherProgram", L"C:\\other.exe");
    createRegistryKey(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\otherprotocol");
    for (const wchar_t* folder : kRemovedFolders) {
        writeTextFile(local(std::wstring(folder) + L"\\sub\\deeper\\file.txt"), "x");
        writeTextFile(local(std::wstring(folder) + L"\\top.dat"), "x");
    }
    writeTextFile(local(L"Programs\\Other Program\\keep.txt"), "x");
    // This name begins with "BrantEmber", so a removal that matched by prefix would wrongly take
    // it.
    writeTextFile(local(L"BrantEmberNeighbour\\keep.txt"), "x");
    // The shell keeps the first desktop path it finds for the whole process.
    const std::wstring desktop = getSpecialFolderPath(CSIDL_DESKTOP);
    // With an empty path the links below would be written as "\Talvo.lnk", at the root of the
    // current drive.
    ASSERT_FALSE(desktop.empty());
    writeTextFile(desktop + L"\\Talvo.lnk", "x");
    writeTextFile(desktop + L"\\Other.lnk", "x");
    // In the start menu the product has a folder of its own, which must go with its contents; on
    // the desktop it has just a link.
    writeTextFile(folders.programs + L"\\Talvo\\Sub\\Talvo.lnk", "x");
    writeTextFile(folders.programs + L"\\Other.lnk", "x");

    EXPECT_EQ(runUninstall(), (std::vector<std::wstring>{L"20", L"40", L"80"}));

    for (const auto& key : engine_testing::productTreeKeys()) {
        EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, key)) << toNarrow(key);
    }
    EXPECT_FALSE(registryValueExists(HKEY_CURRENT_USER, kRunKey, L"BrantEmber"));
    EXPECT_TRUE(registryValueExists(HKEY_CURRENT_USER, kRunKey, L"OtherProgram"));
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\otherprotocol"));
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Classes"));
    for (const wchar_t* folder : kRemovedFolders) {
        EXPECT_FALSE(pathExists(local(folder))) << toNarrow(folder);
    }
    EXPECT_TRUE(pathExists(local(L"Programs\\Other Program\\keep.txt")));
    EXPECT_TRUE(pathExists(local(L"BrantEmberNeighbour\\keep.txt")));
    EXPECT_FALSE(pathExists(desktop + L"\\Talvo.lnk"));
    EXPECT_TRUE(pathExists(desktop + L"\\Other.lnk"));
    // The desktop path may come from an earlier test in this process and lie outside this test's
    // scratch folder, so the link that rightly stayed is deleted by hand.
    DeleteFileW((desktop + L"\\Other.lnk").c_str());
    EXPECT_FALSE(pathExists(folders.programs + L"\\Talvo"));
    EXPECT_TRUE(pathExists(folders.programs + L"\\Other.lnk"));
}

TEST_F(ExeUninstallTest, ProgressArrivesInOrderEvenWhenNothingIsThere) {
    EXPECT_EQ(runUninstall(), (std::vector<std::wstring>{L"20", L"40", L"80"}));
    // This setting tells where the user's local folder lies. It belongs to the user, not to the
    // product, and must outlast the run.
    EXPECT_TRUE(registryValueExists(HKEY_CURRENT_USER,
                                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                    L"Local AppData"));
}

struct ClientSettingsCase {
    bool machineMsiInstalled;
    bool settingsKeyKept;
};

// The scratch user comes from the fixture; WithParamInterface adds just GetParam, because the
// fixture is already a gtest Test.
class ClientSettingsKeyTest : public ExeUninstallTest, public ::testing::WithParamInterface<ClientSettingsCase> {};

TEST_P(ClientSettingsKeyTest, IsDeletedOnlyWithoutAMachineWideMsiInstallation) {
    setRegistryString(HKEY_CURRENT_USER, kClientSettingsKey, L"Value", L"planted");
    if (GetParam().machineMsiInstalled) {
        // The bare key without values is enough to count as a machine-wide installation.
        createRegistryKey(HKEY_LOCAL_MACHINE, kMachineUpgradeCode);
    }
    uninstaller::ExeUninstall(currentUser()).cleanRegistry();
    EXPECT_EQ(registryKeyExists(HKEY_CURRENT_USER, kClientSettingsKey), GetParam().settingsKeyKept);
    // The machine's key is only read. In the false case this also shows that no such key was there
    // to sway the result.
    EXPECT_EQ(registryKeyExists(HKEY_LOCAL_MACHINE, kMachineUpgradeCode), GetParam().machineMsiInstalled);
}

INSTANTIATE_TEST_SUITE_P(MachineMsi, ClientSettingsKeyTest,
                         ::testing::Values(ClientSettingsCase{false, false}, ClientSettingsCase{true, true}));

struct MsiProductKeyCase {
    bool userMsiInstalled;
    bool productKeyKept;
};

class MsiProductKeyTest : public ExeUninstallTest, public ::testing::WithParamInterface<MsiProductKeyCase> {};

// The per-user MSI installation's own uninstaller finds its folder through this key.
TEST_P(MsiProductKeyTest, IsKeptWhileAPerUserMsiInstallationIsRegistered) {
    setRegistryString(HKEY_CURRENT_USER, kNativeClientKey, L"OriginalInstallPath", L"C:\\Talvo MSI\\");
    if (GetParam().userMsiInstalled) {
        // Same kind of key as in the machine-wide test, but under the user's hive and with another
        // code; here it protects the native client key.
        createRegistryKey(HKEY_CURRENT_USER, kUserUpgradeCode);
    }
    uninstaller::ExeUninstall(currentUser()).cleanRegistry();
    EXPECT_EQ(registryKeyExists(HKEY_CURRENT_USER, kNativeClientKey), GetParam().productKeyKept);
    EXPECT_EQ(registryKeyExists(HKEY_CURRENT_USER, kUserUpgradeCode), GetParam().userMsiInstalled);
}

INSTANTIATE_TEST_SUITE_P(UserMsi, MsiProductKeyTest,
                         ::testing::Values(MsiProductKeyCase{false, false}, MsiProductKeyCase{true, true}));

// An item that stays keeps the uninstall entry (and with it the program); once the item is
// free, the next run finishes and removes the entry last.
TEST_F(ExeUninstallTest, AHeldFileKeepsTheUninstallEntryUntilARunCanRemoveIt) {
    setRegistryString(HKEY_CURRENT_USER, kUninstallEntry, L"InstallLocation", local(L"BrantEmber\\"));
    setRegistryString(HKEY_CURRENT_USER, kRunKey, L"BrantEmber", L"C:\\client.exe");
    createRegistryKey(HKEY_CURRENT_USER, kTeamsKey);
    const std::wstring held = local(L"BrantEmber\\logs\\client.log");
    writeTextFile(held, "log");
    writeTextFile(local(L"BrantEmber\\settings.json"), "x");
    // Sharing leaves out FILE_SHARE_DELETE, so deleting the file fails for as long as this handle
    // is open.
    common::UniqueHandle holder(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);

    // The reports are the same as in a complete run: progress does not tell whether everything was
    // removed.
    EXPECT_EQ(runUninstall(), (std::vector<std::wstring>{L"20", L"40", L"80"}));
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kUninstallEntry));
    EXPECT_TRUE(pathExists(held));
    // One file that resists does not stop the rest: its neighbour in the same folder, the Teams
    // key and the Run value still go.
    EXPECT_FALSE(pathExists(local(L"BrantEmber\\settings.json")));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kTeamsKey));
    EXPECT_FALSE(registryValueExists(HKEY_CURRENT_USER, kRunKey, L"BrantEmber"));

    holder.reset();
    EXPECT_EQ(runUninstall(), (std::vector<std::wstring>{L"20", L"40", L"80"}));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kUninstallEntry));
    EXPECT_FALSE(pathExists(local(L"BrantEmber")));
}

// Folders the shell cannot name (the desktop always has a name) must not turn into paths at the root of the current drive.
TEST_F(ExeUninstallTest, StepsWhoseFolderCannotBeNamedAreSkipped) {
    // The folder is never created, so the shell has no path to give for its subfolders; the two
    // asserts confirm that before anything relies on it.
    const std::wstring missing = root.child(L"missing");
    engine_testing::redirectShellFolders(missing + L"\\Local", missing + L"\\Desktop", missing + L"\\Programs");
    ASSERT_TRUE(getSpecialFolderPath(CSIDL_LOCAL_APPDATA).empty());
    ASSERT_TRUE(getSpecialFolderPath(CSIDL_PROGRAMS).empty());

    // The current folder is in the temporary folder, so "\name" is on its drive.
    const std::wstring driveRoot = root.path().substr(0, 3);
    // With a root on C: the first item is C:\BrantEmberLauncher_arm\keep.txt, just where an empty
    // base joined with "\BrantEmberLauncher_arm" would point.
    const std::vector<std::wstring> rootItems{driveRoot + L"BrantEmberLauncher_arm\\keep.txt",
                                              driveRoot + L"Talvo\\keep.lnk"};
    for (const auto& item : rootItems) {
        // An item that already exists is not this test's own, so the test stops before overwriting
        // it.
        ASSERT_FALSE(pathExists(item)) << "left over from elsewhere: " << toNarrow(item);
        writeTextFile(item, "x");
    }
    std::vector<wchar_t> previousFolder(MAX_PATH, L'\0');
    GetCurrentDirectoryW(MAX_PATH, previousFolder.data());
    SetCurrentDirectoryW(root.path().c_str());

    const profiles::UserProfile user = currentUser();
    uninstaller::ExeUninstall procedure(user);
    procedure.removeAppDataFolders();
    procedure.removeShortcuts();

    // The current folder is process-wide and is held open while set, so it is put back before the
    // checks and before the scratch folder has to go.
    SetCurrentDirectoryW(previousFolder.data());
    for (const auto& item : rootItems) {
        EXPECT_TRUE(pathExists(item)) << toNarrow(item);
    }
    // These folders lie at the drive's root, outside the scratch folder, so the test removes them
    // itself.
    testing_support::removeTreeForTest(driveRoot + L"BrantEmberLauncher_arm");
    testing_support::removeTreeForTest(driveRoot + L"Talvo");
}

}  // namespace
