/*
 * Runs the quiet uninstall flow against a scratch user and checks what a caller can see: the exit
 * code, the logged lines, and what is left in the registry and on disk. Each test lays out an
 * installation or mere traces of one, calls runFlow and compares. The codes are those of Windows
 * Installer, such as 1618 for an uninstall already running and 1605 for a product that is not
 * installed.
 */
#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"
#include "tests/uninstaller/flows/FlowLogLines.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/ScratchUserTest.h"
#include "uninstaller/flows/QuietUninstallFlow.h"
#include "uninstaller/flows/UninstallController.h"
#include "uninstaller/registry/Registry.h"
#include "uninstaller/run/FlowMutex.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using testing_support::createRegistryKey;
using testing_support::pathExists;
using testing_support::setRegistryString;
using testing_support::writeTextFile;

const wchar_t* const kExeEntryKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo";
const wchar_t* const kUserUpgradeCode =
    L"SOFTWARE\\Microsoft\\Installer\\UpgradeCodes\\3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B";

using flow_testing::flowLines;

class QuietUninstallFlow : public engine_testing::ScratchUserTest {
protected:
    // The sink outlives each test. Without the clear, a line of an earlier test could satisfy a
    // contains check here, or break one that expects no such line.
    void SetUp() override {
        ScratchUserTest::SetUp();
        flowLines()->clear();
    }

    int runFlow() {
        auto controller = std::make_shared<uninstaller::UninstallController>();
        const profiles::UserProfile user = currentUser();
        const int exitCode = uninstaller::runQuietUninstallFlow(controller, CommandLine{}, user);
        // Locals are destroyed in reverse order, the profile before the controller, so a worker
        // has to end here while the profile still exists. The join also precedes the drain, or the
        // worker's last lines could be missing when a test reads the sink.
        controller->joinWorker();
        ember::drainLogQueue(std::chrono::seconds(10));
        return exitCode;
    }
};

TEST_F(QuietUninstallFlow, EndsWith1618AndChangesNothingWhileAnotherFlowHoldsTheMutex) {
    setRegistryString(HKEY_CURRENT_USER, kExeEntryKey, L"InstallLocation", local(L"BrantEmber\\"));
    writeTextFile(local(L"BrantEmber\\settings.json"), "x");
    // Held until the test ends, so past runFlow. Windows lets the owner of a mutex take it again,
    // so a plain wait on this same thread would succeed and could not lead to the 1618 expected
    // below.
    common::UniqueHandle otherFlow(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
    ASSERT_TRUE(otherFlow.isValid());

    EXPECT_EQ(runFlow(), 1618);
    EXPECT_TRUE(flowLines()->contains("<Info> ") && flowLines()->contains("Uninstall already running"));
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kExeEntryKey));
    EXPECT_TRUE(pathExists(local(L"BrantEmber\\settings.json")));
}

TEST_F(QuietUninstallFlow, DescribesAnMsiInstallationWith1638AndRemovesNothing) {
    // The value's name is a product code in Windows Installer's packed form: the first three
    // groups are written backwards, the rest with the two digits of each byte swapped. So 87654321
    // stands for 12345678, DCBA for ABCD, 10FE for EF01 and 3254 for 2345, which gives the code in
    // the msiexec line expected below.
    setRegistryString(HKEY_CURRENT_USER, kUserUpgradeCode, L"87654321DCBA10FE32547698BADCFE10", L"");
    setRegistryString(HKEY_CURRENT_USER, L"SOFTWARE\\Brant Ember Native", L"OriginalInstallPath", L"C:\\MSI\\");

    EXPECT_EQ(runFlow(), 1638);
    EXPECT_TRUE(flowLines()->contains(
        "MSI installation (per-user): remove it with msiexec /x {12345678-ABCD-EF01-2345-6789ABCDEF01} /quiet"));
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kUserUpgradeCode));
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Brant Ember Native"));
}

// The start of the run found the product, but another instance removed it before this one got
// the mutex: nothing of it is there to remove, and no MSI form may be claimed either. A folder
// that only looks like a product folder is no trace of the product.
TEST_F(QuietUninstallFlow, EndsWith1605WhenNothingIsInstalledAnyMoreUnderTheMutex) {
    // The name begins with BrantEmber, so a search by prefix would take this folder for the
    // product's and delete it.
    writeTextFile(local(L"BrantEmberNeighbour\\settings.json"), "x");

    EXPECT_EQ(runFlow(), 1605);
    EXPECT_TRUE(flowLines()->contains("<Error> ") && flowLines()->contains("Not installed"));
    EXPECT_FALSE(flowLines()->contains("MSI installation"));
    EXPECT_TRUE(pathExists(local(L"BrantEmberNeighbour\\settings.json")));
}

// A run cut off between the entry's removal and self-removal leaves items of the product
// without the entry: they are removed like an installation, and the run ends with 0.
TEST_F(QuietUninstallFlow, RemovesItemsFoundWithoutTheEntryWith0) {
    writeTextFile(local(L"BrantEmber\\settings.json"), "x");
    createRegistryKey(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\talvo");

    EXPECT_EQ(runFlow(), 0);
    EXPECT_FALSE(flowLines()->contains("Not installed"));
    EXPECT_FALSE(pathExists(local(L"BrantEmber")));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\talvo"));
}

TEST_F(QuietUninstallFlow, RemovesTheExeInstallationWith0AndLogsItsProgress) {
    setRegistryString(HKEY_CURRENT_USER, kExeEntryKey, L"InstallLocation", local(L"BrantEmber\\"));
    createRegistryKey(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\talvo");
    writeTextFile(local(L"BrantEmber\\logs\\client.log"), "x");
    writeTextFile(local(L"BrantTalvoLauncher\\settings.json"), "x");

    EXPECT_EQ(runFlow(), 0);
    for (const char* expected : {"Progress 20%", "Progress 40%", "Progress 80%", "isExeInstalled:1"}) {
        EXPECT_TRUE(flowLines()->contains(expected)) << expected;
    }
    EXPECT_FALSE(flowLines()->contains("Left behind"));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kExeEntryKey));
    EXPECT_FALSE(pathExists(local(L"BrantEmber")));
    EXPECT_FALSE(pathExists(local(L"BrantTalvoLauncher")));
}

TEST_F(QuietUninstallFlow, NamesWhatCouldNotBeRemovedAndEndsWith1603) {
    setRegistryString(HKEY_CURRENT_USER, kExeEntryKey, L"InstallLocation", local(L"BrantEmber\\"));
    const std::wstring held = local(L"BrantEmber\\cache\\held.bin");
    writeTextFile(held, "x");
    writeTextFile(local(L"BrantEmber\\cache\\free.bin"), "x");
    // Without FILE_SHARE_DELETE the file can be neither deleted nor moved.
    common::UniqueHandle holder(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.isValid());

    EXPECT_EQ(runFlow(), 1603);
    EXPECT_TRUE(flowLines()->contains("<Warn> ") && flowLines()->contains("Left behind: " + toNarrow(held)));
    // A contains check only tells that a line is there. Counting the exact matches also catches a
    // file that is reported twice.
    size_t namings = 0;
    for (const ember::LogComponents& record : flowLines()->records()) {
        namings += record.messageText == "Left behind: " + toNarrow(held) ? 1 : 0;
    }
    EXPECT_EQ(namings, 1u) << "named once, by the steps";
    EXPECT_FALSE(flowLines()->contains("free.bin"));
    // The uninstall entry stays, so that the next run can finish once the file is free.
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kExeEntryKey));

    // The second run needs both steps: the open handle would block the removal again, and the
    // first run's Left behind line would still be in the sink and fail the check below.
    holder.reset();
    flowLines()->clear();
    EXPECT_EQ(runFlow(), 0);
    EXPECT_FALSE(flowLines()->contains("Left behind"));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kExeEntryKey));
    EXPECT_FALSE(pathExists(local(L"BrantEmber")));
}

}  // namespace
