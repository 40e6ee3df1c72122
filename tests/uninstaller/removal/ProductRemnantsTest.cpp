/*
 * Checks the list of product items that are still present after an uninstall, and how that list is
 * logged. Tests plant registry keys, values, files, folders or running processes for a scratch
 * user, then compare the complete result of findRemainingProductItems, so both order and absence
 * are tested. The second argument is the program's own file, which is left out together with the
 * folders leading to it. The log test reads its lines back from a capturing logger.
 */
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/ScratchUserTest.h"
#include "uninstaller/product/MsiProductCode.h"
#include "uninstaller/removal/ProductRemnants.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::createFolders;
using testing_support::createRegistryKey;
using testing_support::setRegistryString;
using testing_support::writeTextFile;
using uninstaller::findRemainingProductItems;

const wchar_t* const kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kClientSettingsKey = L"SOFTWARE\\Brant\\Ember";

std::shared_ptr<testing_support::CapturingLogger> leftBehindLines() {
    // Initialised on the first call, so the logger is added once per process and later calls share
    // it. Lines from earlier use stay in it until a test clears it.
    static const auto sink = [] {
        auto created = std::make_shared<testing_support::CapturingLogger>("Left behind");
        ember::addLogger(created, "");
        return created;
    }();
    return sink;
}

class ProductRemnants : public engine_testing::ScratchUserTest {
protected:
    void SetUp() override {
        ScratchUserTest::SetUp();
        desktop = getSpecialFolderPath(CSIDL_DESKTOP);
        ASSERT_FALSE(desktop.empty());
    }
    // Tests in one process can share the same desktop folder, so a link left there would turn up
    // as a remnant in the next one.
    void TearDown() override { DeleteFileW((desktop + L"\\Talvo.lnk").c_str()); }

    // The shell keeps the first desktop path it finds for the whole process.
    std::wstring desktop;
};

TEST_F(ProductRemnants, NamesEveryKeyValueFileAndEmptiedFolderThatIsStillThere) {
    for (const auto& key : engine_testing::productTreeKeys()) {
        createRegistryKey(HKEY_CURRENT_USER, key);
    }
    setRegistryString(HKEY_CURRENT_USER, kRunKey, L"BrantEmber", L"C:\\client.exe");
    // Sits in the same Run key but is not expected below: a value counts by its own name, and the
    // shared key itself is not listed.
    setRegistryString(HKEY_CURRENT_USER, kRunKey, L"OtherProgram", L"C:\\other.exe");
    writeTextFile(local(L"Programs\\Brant Ember\\app\\client.dll"), "x");
    // Just the innermost empty folder is expected, not its parent. A folder that holds a file is
    // likewise represented by the file.
    createFolders(local(L"BrantEmberLauncher_arm\\empty"));
    createFolders(local(L"BrantTalvoLauncher"));
    writeTextFile(local(L"BrantEmberNeighbour\\keep.txt"), "x");
    writeTextFile(desktop + L"\\Talvo.lnk", "x");
    writeTextFile(folders.programs + L"\\Talvo\\Talvo.lnk", "x");

    // Built in the order of the result: registry keys, the Run value, items below the local
    // application-data folder, then the desktop and Start menu links. BrantEmberNeighbour is
    // absent because its name merely begins like a product folder.
    std::vector<std::wstring> expected;
    for (const auto& key : engine_testing::productTreeKeys()) {
        expected.push_back(L"HKCU\\" + key);
    }
    expected.push_back(std::wstring(L"HKCU\\") + kRunKey + L", value BrantEmber");
    expected.push_back(local(L"Programs\\Brant Ember\\app\\client.dll"));
    expected.push_back(local(L"BrantEmberLauncher_arm\\empty"));
    expected.push_back(local(L"BrantTalvoLauncher"));
    expected.push_back(desktop + L"\\Talvo.lnk");
    expected.push_back(folders.programs + L"\\Talvo\\Talvo.lnk");
    EXPECT_EQ(findRemainingProductItems(currentUser(), local(L"BrantEmber\\TalvoUninstaller.exe")), expected);
}

TEST_F(ProductRemnants, TheOwnFileAndTheFoldersOnItsWayAreLeftToSelfRemoval) {
    const std::wstring own = local(L"BrantEmberLauncher\\nested\\TalvoUninstaller.exe");
    writeTextFile(own, "program");
    setRegistryString(HKEY_CURRENT_USER, kRunKey, L"OtherProgram", L"C:\\other.exe");
    EXPECT_EQ(findRemainingProductItems(currentUser(), own), std::vector<std::wstring>{});

    // Whatever else is there still counts, beside the own file and below its folders.
    writeTextFile(local(L"BrantEmberLauncher\\nested\\locked.dat"), "x");
    createFolders(local(L"BrantEmberLauncher\\cache"));
    // `nested` is not named itself, as it lies on the way to the own file, but locked.dat inside
    // it is. The empty `cache` is off that way and counts.
    EXPECT_EQ(findRemainingProductItems(currentUser(), own),
              (std::vector<std::wstring>{local(L"BrantEmberLauncher\\cache"),
                                         local(L"BrantEmberLauncher\\nested\\locked.dat")}));
}

TEST_F(ProductRemnants, KeepsTheClientSettingsOutWhileAMachineWideInstallationUsesThem) {
    createRegistryKey(HKEY_CURRENT_USER, kClientSettingsKey);
    // No value is set here: the presence of the key is enough to mark the installation, and the
    // settings key created above must then stay out of the list.
    createRegistryKey(HKEY_LOCAL_MACHINE,
                      L"SOFTWARE\\Classes\\Installer\\UpgradeCodes\\6D8F0A2C4E6B8D0F1A3C5E7B9D1F3A5C");
    EXPECT_EQ(findRemainingProductItems(currentUser(), local(L"BrantEmber\\TalvoUninstaller.exe")),
              std::vector<std::wstring>{});
}

TEST_F(ProductRemnants, KeepsTheMsiProductKeyOutWhileAPerUserInstallationUsesIt) {
    createRegistryKey(HKEY_CURRENT_USER, L"SOFTWARE\\Brant Ember Native");
    // The per-user counterpart lies under HKEY_CURRENT_USER and keeps a different key out, the one
    // created just above.
    createRegistryKey(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Installer\\UpgradeCodes\\3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B");
    EXPECT_EQ(findRemainingProductItems(currentUser(), local(L"BrantEmber\\TalvoUninstaller.exe")),
              std::vector<std::wstring>{});
}

// A client that still runs from a product folder is left behind like a file; one of that name
// elsewhere is not the product's.
TEST_F(ProductRemnants, AClientStillRunningFromAProductFolderCounts) {
    const std::wstring client = local(L"BrantTalvoLauncher\\Talvo.exe");
    const std::wstring elsewhere = root.child(L"Elsewhere\\Talvo.exe");
    createFolders(local(L"BrantTalvoLauncher"));
    createFolders(root.child(L"Elsewhere"));
    std::vector<engine_testing::ChildProcess> children;
    // The client comes first, so children[0] is the process whose id the expected text below uses.
    for (const std::wstring& image : {client, elsewhere}) {
        ASSERT_TRUE(CopyFileW(engine_testing::ownExePath().c_str(), image.c_str(), FALSE));
        children.push_back(engine_testing::startChildRole(image, L"SleepUntilKilled"));
        ASSERT_TRUE(children.back().process);
    }

    const std::vector<std::wstring> items =
        findRemainingProductItems(currentUser(), local(L"BrantEmber\\TalvoUninstaller.exe"));

    // Both children are ended before the first check on the result, so a failing ASSERT cannot
    // leave them running.
    for (const auto& child : children) {
        TerminateProcess(child.process.get(), 0);
        engine_testing::waitForExit(child, 20000);
    }
    // The one client yields two entries, its process and then its file; the copy elsewhere yields
    // none.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], L"running process " + std::to_wstring(children[0].processId) + L": " + client);
    EXPECT_EQ(items[1], client);
}

TEST(ProductRemnantsLog, NamesAtMostTheLimitAndCountsTheRest) {
    const auto sink = leftBehindLines();
    sink->clear();
    // Four items with a limit of 2 give three lines: C:\a, C:\b and a count of the remaining 4 - 2
    // = 2.
    uninstaller::logRemainingProductItems({L"C:\\a", L"C:\\b", L"C:\\c", L"C:\\d"}, 2);
    // Log lines pass through a queue, so the sink may still be incomplete until it has been
    // drained.
    ASSERT_TRUE(ember::drainLogQueue(std::chrono::seconds(10)));
    const auto lines = sink->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("<Warn> "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Left behind: C:\\a"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Left behind: C:\\b"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Left behind: 2 more items"), std::string::npos) << lines[2];
}

}  // namespace
