/*
 * Checks that removing registry keys and values does not reach through a registry link into the
 * key it points to. The fixture plants a canary key, and each test makes links to it, runs a
 * deletion or the uninstaller's registry step, and then looks whether the canary is whole. A link
 * at or below the removed key must go itself, while a link above it makes the item be skipped with
 * a warning. Plain lookups follow a link and keyOrLinkExists does not, so the tests use both.
 */
#include "common/ScopedHandles.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"
#include "tests/support/RegistryOverride.h"
#include "uninstaller/registry/Registry.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/removal/ExeUninstall.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winternl.h>

#include <string>
#include <vector>

namespace {

using testing_support::createRegistryKey;
using testing_support::registryValueExists;
using testing_support::setRegistryString;

const wchar_t* const kCanaryKey = L"Software\\Canary";

// The kernel's name of a key, which a registry link must hold as its target.
std::wstring kernelKeyName(HKEY root, const std::wstring& subKey) {
    // The key must already exist, as its name is asked of an open handle. A failure here or below
    // gives an empty string, which SetUp asserts against.
    common::UniqueHkey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return {};
    }
    using NtQueryKeyFunction = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    // Looked up at run time in ntdll, which is loaded in every Windows process, so there is no
    // library to load or release.
    auto ntQueryKey = reinterpret_cast<NtQueryKeyFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    constexpr int kKeyNameInformation = 3;
    // Room for the length field and 2046 characters. A longer name makes the query fail, and the
    // result is then empty rather than cut short.
    std::vector<BYTE> buffer(4096, 0);
    ULONG size = 0;
    if (ntQueryKey == nullptr ||
        ntQueryKey(key.get(), kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &size) != 0) {
        return {};
    }
    // The answer is a length in bytes followed by the name without a terminating NUL, so the
    // length has to be halved and passed on: 40 bytes are 20 characters.
    const ULONG nameBytes = *reinterpret_cast<const ULONG*>(buffer.data());
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)), nameBytes / sizeof(wchar_t));
}

bool createRegistryLink(HKEY root, const std::wstring& subKey, const std::wstring& targetKernelName) {
    common::UniqueHkey link;
    // A link is made in two steps: a key created with the link option, then its target stored in
    // the SymbolicLinkValue value. Missing parents, such as "shell" in the first case below, are
    // created by the same call.
    if (RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                        nullptr, link.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The target is stored without its terminating NUL.
    return RegSetValueExW(link.get(), L"SymbolicLinkValue", 0, REG_LINK,
                          reinterpret_cast<const BYTE*>(targetKernelName.data()),
                          static_cast<DWORD>(targetKernelName.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Opens a link as a key of its own instead of following it, so the answer does not depend on the
// target. An ordinary key is found as well.
bool keyOrLinkExists(HKEY root, const std::wstring& subKey) {
    common::UniqueHkey key;
    return RegOpenKeyExW(root, subKey.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, key.put()) == ERROR_SUCCESS;
}

class RegistryLinks : public ::testing::Test {
protected:
    void SetUp() override {
        // Setting the values also creates the canary key, which must exist before its kernel name
        // is read.
        setRegistryString(HKEY_CURRENT_USER, kCanaryKey, L"First", L"1");
        setRegistryString(HKEY_CURRENT_USER, kCanaryKey, L"Second", L"2");
        setRegistryString(HKEY_CURRENT_USER, std::wstring(kCanaryKey) + L"\\Sub", L"Deep", L"3");
        canaryName = kernelKeyName(HKEY_CURRENT_USER, kCanaryKey);
        ASSERT_FALSE(canaryName.empty());
    }

    // Two values and one value in a subkey are checked, so a deletion that emptied only the key or
    // only its subtree is noticed too.
    bool canaryIsWhole() const {
        return registryValueExists(HKEY_CURRENT_USER, kCanaryKey, L"First") &&
               registryValueExists(HKEY_CURRENT_USER, kCanaryKey, L"Second") &&
               registryValueExists(HKEY_CURRENT_USER, std::wstring(kCanaryKey) + L"\\Sub", L"Deep");
    }

    testing_support::RegistryOverride registry;
    std::wstring canaryName;
};

struct LinkCase {
    const char* name;
    const wchar_t* removedKey;
    const wchar_t* linkKey;  // below the removed key, or the removed key itself
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const LinkCase& linkCase, std::ostream* stream) { *stream << linkCase.name; }

// RegistryLinks already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RegistryLinkCases : public RegistryLinks, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RegistryLinkCases, TheLinkGoesAndItsTargetStaysWhole) {
    const LinkCase& testCase = GetParam();
    // One side is made a wstring so that the texts are compared and not the two pointers. It is
    // false only for the case where the removed key is itself the link.
    const bool linkInside = std::wstring(testCase.linkKey) != testCase.removedKey;
    if (linkInside) {
        // Neighbours enumerated before and after the link.
        setRegistryString(HKEY_CURRENT_USER, std::wstring(testCase.removedKey) + L"\\Before", L"V", L"1");
        setRegistryString(HKEY_CURRENT_USER, std::wstring(testCase.removedKey) + L"\\Zafter", L"V", L"1");
    }
    ASSERT_TRUE(createRegistryLink(HKEY_CURRENT_USER, testCase.linkKey, canaryName));
    // The link really leads to the canary.
    ASSERT_TRUE(registryValueExists(HKEY_CURRENT_USER, testCase.linkKey, L"First"));

    // Success with neighbours on both sides means that the deletion carried on past the link
    // instead of stopping at it.
    EXPECT_EQ(deleteRegistryTree(HKEY_CURRENT_USER, testCase.removedKey), ERROR_SUCCESS);

    // Looked up without following links, so that a link left behind counts as present.
    EXPECT_FALSE(keyOrLinkExists(HKEY_CURRENT_USER, testCase.linkKey));
    EXPECT_FALSE(keyOrLinkExists(HKEY_CURRENT_USER, testCase.removedKey));
    EXPECT_TRUE(canaryIsWhole());
}

// The link is placed two levels down, one level down and as the removed key itself. The names
// become part of the test names, where GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Places, RegistryLinkCases,
    ::testing::Values(LinkCase{"Inside", L"Software\\Classes\\talvo", L"Software\\Classes\\talvo\\shell\\link"},
                      LinkCase{"DirectlyBelow", L"Software\\Brant Ember Native", L"Software\\Brant Ember Native\\link"},
                      LinkCase{"TheRemovedKeyItself", L"Software\\Classes\\talvoapp\\x", L"Software\\Classes\\talvoapp\\x"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(RegistryLinks, TheWholeRegistryStepLeavesALinkedCanaryWhole) {
    setRegistryString(HKEY_CURRENT_USER, L"Software\\Brant\\Ember\\Settings", L"V", L"1");
    ASSERT_TRUE(createRegistryLink(HKEY_CURRENT_USER, L"Software\\Brant\\Ember\\Settings\\link", canaryName));
    // A second link stands in the place of a whole key to be removed, while the first lies deep
    // inside one.
    ASSERT_TRUE(createRegistryLink(HKEY_CURRENT_USER, L"Software\\Classes\\talvoteams", canaryName));

    uninstaller::ExeUninstall(profiles::makeCurrentUserProfile(L"")).cleanRegistry();

    EXPECT_FALSE(keyOrLinkExists(HKEY_CURRENT_USER, L"Software\\Brant\\Ember"));
    EXPECT_FALSE(keyOrLinkExists(HKEY_CURRENT_USER, L"Software\\Classes\\talvoteams"));
    // Only the Ember key is removed. Its parent stays, even though nothing else was planted below
    // it.
    EXPECT_TRUE(keyOrLinkExists(HKEY_CURRENT_USER, L"Software\\Brant"));
    EXPECT_TRUE(canaryIsWhole());
}

std::shared_ptr<testing_support::CapturingLogger> registryLinkLines() {
    // The static makes the logger be created and registered once, however many cases ask for it.
    // They all share it, so each case clears it before its own run.
    static const auto sink = [] {
        auto created = std::make_shared<testing_support::CapturingLogger>("Registry link on the path");
        ember::addLogger(created, "");
        return created;
    }();
    return sink;
}

// With the link at Software\Brant and the reached name Ember, the path Software\Brant\Ember really
// ends at Software\Canary\Ember.
struct LinkAboveCase {
    const char* name;
    const wchar_t* linkKey;      // a key above one the uninstall removes
    const wchar_t* reachedName;  // what the removed key's path reaches below the canary
    // Searched for with regard to case, so it must be spelled as the log writes it, for example
    // with SOFTWARE in capitals.
    const char* loggedItem;
};

void PrintTo(const LinkAboveCase& linkCase, std::ostream* stream) { *stream << linkCase.name; }

class RegistryLinkAboveCases : public RegistryLinks, public ::testing::WithParamInterface<LinkAboveCase> {};

// The removed key's own path passes through a link: the item is skipped with a Warn line, and
// the canary the link leads to stays whole.
TEST_P(RegistryLinkAboveCases, TheItemIsSkippedAndWarnedAbout) {
    const LinkAboveCase& testCase = GetParam();
    // The key must exist behind the link, otherwise the uninstaller would find nothing there and
    // the canary would stay whole without any check being made.
    setRegistryString(HKEY_CURRENT_USER, std::wstring(kCanaryKey) + L"\\" + testCase.reachedName, L"Reached", L"1");
    ASSERT_TRUE(createRegistryLink(HKEY_CURRENT_USER, testCase.linkKey, canaryName));
    ASSERT_TRUE(registryValueExists(HKEY_CURRENT_USER, std::wstring(testCase.linkKey) + L"\\" + testCase.reachedName,
                                    L"Reached"));
    // Drops what earlier cases logged, so that their warnings cannot answer for this one.
    registryLinkLines()->clear();

    uninstaller::ExeUninstall(profiles::makeCurrentUserProfile(L"")).cleanRegistry();

    EXPECT_TRUE(canaryIsWhole());
    EXPECT_TRUE(registryValueExists(HKEY_CURRENT_USER, std::wstring(kCanaryKey) + L"\\" + testCase.reachedName,
                                    L"Reached"));
    // The link stays this time, because it lies above the item and is not part of what is removed.
    EXPECT_TRUE(keyOrLinkExists(HKEY_CURRENT_USER, testCase.linkKey));
    // The log writes on its own thread.
    ASSERT_TRUE(ember::drainLogQueue(std::chrono::seconds(10)));
    // Read after the queue has been drained, or the warning might not have arrived yet. The two
    // lists are matched by index, so nothing may be logged between the two reads.
    const std::vector<ember::LogComponents> records = registryLinkLines()->records();
    const std::vector<std::string> lines = registryLinkLines()->lines();
    bool warned = false;
    for (size_t index = 0; index < records.size(); ++index) {
        // The level and the text must come from the same record; a warning about another item does
        // not count.
        warned = warned || (records[index].levelName == "Warn" && lines[index].find(testCase.loggedItem) != std::string::npos);
    }
    EXPECT_TRUE(warned) << testCase.loggedItem;
}

// In each case the link is a parent key that the uninstaller passes through on its way to the
// item, and the reached name is the last part of the item's path.
INSTANTIATE_TEST_SUITE_P(
    Places, RegistryLinkAboveCases,
    ::testing::Values(LinkAboveCase{"Brant", L"Software\\Brant", L"Ember", "SOFTWARE\\Brant\\Ember"},
                      LinkAboveCase{"ProtocolExecute", L"Software\\Microsoft\\Internet Explorer\\ProtocolExecute",
                                    L"talvo", "ProtocolExecute\\talvo"},
                      LinkAboveCase{"BrantSystems", L"Software\\Brant Systems, Inc.", L"Talvo Teams",
                                    "Brant Systems, Inc.\\Talvo Teams"}),
    [](const ::testing::TestParamInfo<LinkAboveCase>& info) { return std::string(info.param.name); });

TEST_F(RegistryLinks, AValueBelowALinkIsLeftAlone) {
    setRegistryString(HKEY_CURRENT_USER, std::wstring(kCanaryKey) + L"\\Run", L"BrantEmber", L"x");
    ASSERT_TRUE(createRegistryLink(HKEY_CURRENT_USER, L"Software\\Linked", canaryName));
    // The path leads through the link to the canary's Run key. The call's result is not looked at;
    // what counts is that the value is still there.
    deleteRegistryValue(HKEY_CURRENT_USER, L"Software\\Linked\\Run", L"BrantEmber");
    EXPECT_TRUE(registryValueExists(HKEY_CURRENT_USER, std::wstring(kCanaryKey) + L"\\Run", L"BrantEmber"));
}

TEST_F(RegistryLinks, AnEmptyNameNeverDeletesTheRoot) {
    // Registry calls take an empty subkey name as the key itself, so accepting one here would mean
    // deleting everything below HKEY_CURRENT_USER. It must be refused with an error.
    EXPECT_NE(deleteRegistryTree(HKEY_CURRENT_USER, L""), ERROR_SUCCESS);
    EXPECT_TRUE(canaryIsWhole());
}

}  // namespace
