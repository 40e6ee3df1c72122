#include "logging/LogFormat.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"
#include "tests/support/RegistryOverride.h"
#include "uninstaller/flows/UninstallController.h"
#include "uninstaller/flows/UninstallFlow.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/registry/Registry.h"
#include "uninstaller/run/FlowMutex.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <memory>

namespace {

const wchar_t* const kPlantedKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo";

BOOL CALLBACK countWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int windowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(FlowMutex, AClaimWhileAnotherInstanceHoldsItIsRefusedAndAFreeOneIsHeld) {
    {
        const FlowMutexClaim first = claimFlowMutex();
        ASSERT_TRUE(first.handle);
        EXPECT_FALSE(first.heldElsewhere);
        const FlowMutexClaim second = claimFlowMutex();
        EXPECT_TRUE(second.heldElsewhere);
    }
    EXPECT_FALSE(claimFlowMutex().heldElsewhere);
}

// An instance with more rights (an elevated one) made the mutex so that this user may not
// open it: it is inside its flow all the same.
TEST(FlowMutex, AMutexThatCannotBeOpenedCountsAsHeld) {
    // An empty access list grants nobody anything; the creator's own handle is all there is.
    ACL emptyList{ACL_REVISION, 0, sizeof(ACL), 0, 0};
    SECURITY_DESCRIPTOR descriptor{};
    descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    descriptor.Control = SE_DACL_PRESENT;
    descriptor.Dacl = &emptyList;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    common::UniqueHandle otherInstance(CreateMutexW(&attributes, TRUE, kSingleInstanceMutexName));
    ASSERT_TRUE(otherInstance);

    const FlowMutexClaim claim = claimFlowMutex();

    EXPECT_FALSE(claim.handle);
    EXPECT_TRUE(claim.heldElsewhere);
}

// Two quick starts both pass the test at the start of the run; the later one reaches its
// flow while the first holds the mutex there and must end before it shows or changes anything.
TEST(FlowMutex, TheFlowEndsAtOnceWhenAnotherInstanceIsInsideIt) {
    testing_support::RegistryOverride registry;
    testing_support::setRegistryString(HKEY_CURRENT_USER, kPlantedKey, L"InstallLocation", L"C:\\x\\");
    auto logger = std::make_shared<testing_support::CapturingLogger>("Uninstall already running");
    ember::addLogger(logger, "");
    common::UniqueHandle otherInstance(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
    ASSERT_TRUE(otherInstance);
    auto controller = std::make_shared<uninstaller::UninstallController>();

    runUninstallFlow(controller, CommandLine{}, profiles::makeCurrentUserProfile(L""));

    EXPECT_EQ(windowsOfThisThread(), 0);
    EXPECT_FALSE(controller->workerThread.joinable());
    EXPECT_TRUE(controller->dialog.expired());
    EXPECT_FALSE(controller->selfRemovalRequested);
    EXPECT_TRUE(registryKeyExists(HKEY_CURRENT_USER, kPlantedKey));
    ASSERT_TRUE(ember::drainLogQueue(std::chrono::seconds(10)));
    ASSERT_EQ(logger->records().size(), 1u);
    EXPECT_EQ(logger->records().front().levelName, std::string(ember::levelName(ember::RootLoggerLevel::Info)));
    EXPECT_EQ(logger->records().front().messageText, "Uninstall already running");
}

// The start of the run found the product, but another instance removed it before this one got
// the mutex: no dialog is shown, neither the exe one nor the MSI one.
TEST(FlowMutex, TheFlowShowsNothingWhenNothingIsInstalledAnyMoreUnderTheMutex) {
    testing_support::RegistryOverride registry;
    auto logger = std::make_shared<testing_support::CapturingLogger>("Not installed");
    ember::addLogger(logger, "");
    auto controller = std::make_shared<uninstaller::UninstallController>();

    runUninstallFlow(controller, CommandLine{}, profiles::makeCurrentUserProfile(L""));

    EXPECT_EQ(windowsOfThisThread(), 0);
    EXPECT_FALSE(controller->workerThread.joinable());
    ASSERT_TRUE(ember::drainLogQueue(std::chrono::seconds(10)));
    ASSERT_EQ(logger->records().size(), 1u);
    EXPECT_EQ(logger->records().front().levelName, std::string(ember::levelName(ember::RootLoggerLevel::Error)));
}

}  // namespace
