/*
 * Checks which entries of the machine's profile list are taken as users and which folder each one
 * gets. An entry is listed when its key name is a user account SID and its ProfileImagePath is a
 * string leading to an existing folder. The first test plants one entry for each way to pass or
 * fail and compares the sorted result, and the others cover a machine without a list and the SID
 * rule alone.
 */
#include "uninstaller/profiles/ProfileList.h"

#include "common/StringUtils.h"
#include "tests/support/RegistryOverride.h"
#include "tests/support/TempFolder.h"
#include "tests/uninstaller/profiles/PlantedProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using profile_testing::plantProfileListEntry;

TEST(ProfileListTest, OnlyUsersWithAnExistingFolderAreListed) {
    testing_support::TempFolder users;
    testing_support::RegistryOverride registry;
    // Entries that must be refused for their SID get a real folder too, so a missing folder cannot
    // be the reason they are left out. The folder "gone" is not made, as its entry tests just
    // that.
    for (const wchar_t* name : {L"system", L"ann", L"bob", L"carl", L"dora", L"erik", L"frida"}) {
        testing_support::createFolders(users.child(name));
    }
    // The scratch folder's path as %SystemDrive% names it.
    const std::wstring onSystemDrive = L"%SystemDrive%" + users.path().substr(2);
    // The two characters dropped above must be a drive letter and its colon: C:\scratch becomes
    // %SystemDrive%\scratch. The entry for ann also needs the scratch folder to be on the system
    // drive.
    ASSERT_EQ(users.path()[1], L':');

    // The well-known accounts LocalSystem, LocalService and NetworkService, followed by a service
    // SID. They have a folder, so only the SID can rule them out.
    plantProfileListEntry(L"S-1-5-18", users.child(L"system"));
    plantProfileListEntry(L"S-1-5-19", users.child(L"system"));
    plantProfileListEntry(L"S-1-5-20", users.child(L"system"));
    plantProfileListEntry(L"S-1-5-80-1-2-3-4-5", users.child(L"system"));
    plantProfileListEntry(L"S-1-5-21-1-2-3-1001", onSystemDrive + L"\\ann", REG_EXPAND_SZ);
    plantProfileListEntry(L"S-1-5-21-1-2-3-1002", users.child(L"bob"), REG_SZ);
    plantProfileListEntry(L"S-1-5-21-1-2-3-1003", users.child(L"gone"), REG_EXPAND_SZ);
    // The folder exists, but the .bak suffix keeps the key name from being a SID.
    plantProfileListEntry(L"S-1-5-21-1-2-3-1004.bak", users.child(L"carl"), REG_EXPAND_SZ);
    // A plain string is taken as it stands: no variable in it is expanded.
    plantProfileListEntry(L"S-1-5-21-1-2-3-1005", onSystemDrive + L"\\dora", REG_SZ);
    plantProfileListEntry(L"S-1-5-21-1-2-3-1006", L"%USERNAME%\\erik", REG_EXPAND_SZ);
    plantProfileListEntry(L"S-1-12-1-11-22-33-44", users.child(L"frida"), REG_EXPAND_SZ);
    // The last two entries have no usable path: here ProfileImagePath is a number, and in the next
    // one it is absent.
    profile_testing::setDwordValue(HKEY_LOCAL_MACHINE,
                                   L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-1-2-3-1007",
                                   L"ProfileImagePath", 1);
    profile_testing::createKey(HKEY_LOCAL_MACHINE,
                               L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-1-2-3-1008");

    std::vector<profiles::ProfileEntry> listed = profiles::listUserProfiles(HKEY_LOCAL_MACHINE);
    // Sorted so that the registry's enumeration order does not matter. The comparison is by text,
    // which puts S-1-12 before S-1-5.
    std::sort(listed.begin(), listed.end(), [](const auto& first, const auto& second) { return first.sid < second.sid; });

    const std::vector<std::pair<std::wstring, std::wstring>> expected{
        {L"S-1-12-1-11-22-33-44", users.child(L"frida")},
        {L"S-1-5-21-1-2-3-1001", users.child(L"ann")},
        {L"S-1-5-21-1-2-3-1002", users.child(L"bob")},
    };
    // Fatal, because the loop below indexes the list by the expected size.
    ASSERT_EQ(listed.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(toNarrow(listed[index].sid), toNarrow(expected[index].first));
        EXPECT_EQ(toNarrow(listed[index].profileFolder), toNarrow(expected[index].second));
    }
}

TEST(ProfileListTest, AMachineWithoutAProfileListHasNoProfiles) {
    testing_support::RegistryOverride registry;
    // Nothing is planted under the override, and the missing key must give an empty list rather
    // than a failure.
    EXPECT_TRUE(profiles::listUserProfiles(HKEY_LOCAL_MACHINE).empty());
}

TEST(ProfileListTest, OnlyUserAccountSidsCount) {
    // After S-1-5-21 or S-1-12-1 there must be further groups of digits. A bare prefix, an empty
    // group as in "1--2", a trailing dash, a suffix or a lowercase "s" is enough to refuse the
    // name.
    const struct {
        const wchar_t* name;
        bool isUser;
    } cases[] = {
        {L"S-1-5-21-1-2-3-1001", true},
        {L"S-1-5-21-3623811015-3361044348-30300820-1013", true},
        {L"S-1-5-18", false},
        {L"S-1-5-19", false},
        {L"S-1-5-20", false},
        {L"S-1-5-21", false},
        {L"S-1-5-21-", false},
        {L"S-1-5-21-1-2-3-1001.bak", false},
        {L"S-1-5-21-1--2", false},
        {L"S-1-5-21-1-2-3-1001-", false},
        {L"s-1-5-21-1-2-3-1001", false},
        {L"S-1-5-80-956008885-3418522649", false},
        {L"S-1-12-1-1-2-3-4", true},
        {L"S-1-12-2-1-2-3-4", false},
        {L"S-1-12-1-", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(profiles::isUserAccountSid(testCase.name), testCase.isUser) << toNarrow(testCase.name);
    }
}

}  // namespace
