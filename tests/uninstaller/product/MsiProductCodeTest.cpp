/*
 * Checks how the product codes of MSI installations are found from upgrade codes in the registry.
 * Windows Installer stores a GUID packed into 32 hex digits, and unpackMsiGuid turns it back into
 * the braced form. findMsiInstallations takes the value names below the known upgrade code keys as
 * packed product codes and reports one entry for each scope it finds, the user's before the
 * machine's. The lookup tests run on redirected registry roots.
 */
#include "common/StringUtils.h"
#include "tests/support/RegistryOverride.h"
#include "uninstaller/product/MsiProductCode.h"
#include "uninstaller/profiles/ProfileFactories.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using testing_support::createRegistryKey;
using testing_support::setRegistryString;
using uninstaller::findMsiInstallations;
using uninstaller::unpackMsiGuid;

const wchar_t* const kUserUpgradeCodes = L"SOFTWARE\\Microsoft\\Installer\\UpgradeCodes\\";
const wchar_t* const kMachineUpgradeCodes = L"SOFTWARE\\Classes\\Installer\\UpgradeCodes\\";
const wchar_t* const kFirstUpgradeCode = L"3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B";
const wchar_t* const kSecondUpgradeCode = L"6D8F0A2C4E6B8D0F1A3C5E7B9D1F3A5C";
// {12345678-ABCD-EF01-2345-6789ABCDEF01} as Windows Installer stores it.
const wchar_t* const kPackedProductCode = L"87654321DCBA10FE32547698BADCFE10";
const wchar_t* const kProductCode = L"{12345678-ABCD-EF01-2345-6789ABCDEF01}";

TEST(MsiGuid, UnpacksWhatWindowsInstallerPacksAndRefusesAnythingElse) {
    // The first three groups are reversed as a whole, so 87654321 gives 12345678 and DCBA gives
    // ABCD. In the remaining eight bytes the two digits of each byte change places, so 3254 gives
    // 2345.
    EXPECT_EQ(unpackMsiGuid(kPackedProductCode), kProductCode);
    // Lower-case digits are accepted, but the result is in upper case.
    EXPECT_EQ(unpackMsiGuid(L"87654321dcba10fe32547698badcfe10"), kProductCode);
    EXPECT_EQ(unpackMsiGuid(kFirstUpgradeCode), L"{B9E7C5A3-F2D1-C6A4-E8B0-D2F4A6C8E0B1}");
    // The refused texts are empty, one digit short, one digit long, split by dashes, and of the
    // right length but with a G that is no hex digit.
    for (const wchar_t* refused : {L"", L"87654321DCBA10FE32547698BADCFE1", L"87654321DCBA10FE32547698BADCFE100",
                                   L"87654321-DCBA-10FE-3254-7698BADCFE10", L"87654321DCBA10FE32547698BADCFE1G"}) {
        EXPECT_EQ(unpackMsiGuid(refused), L"") << toNarrow(refused);
    }
}

class MsiInstallationLookup : public ::testing::Test {
protected:
    testing_support::RegistryOverride registry;
    const profiles::UserProfile user = profiles::makeCurrentUserProfile(L"");
};

TEST_F(MsiInstallationLookup, FindsNothingWithoutAnUpgradeCode) {
    // The key has the right place and form but belongs to an unrelated upgrade code, so it must
    // not count.
    createRegistryKey(HKEY_CURRENT_USER, std::wstring(kUserUpgradeCodes) + L"00000000000000000000000000000000");
    EXPECT_TRUE(findMsiInstallations(user).empty());
}

TEST_F(MsiInstallationLookup, ReadsTheProductCodesOfBothScopesThroughEitherUpgradeCode) {
    // The product code is the name of the value; its data is empty.
    setRegistryString(HKEY_CURRENT_USER, std::wstring(kUserUpgradeCodes) + kSecondUpgradeCode, kPackedProductCode, L"");
    setRegistryString(HKEY_LOCAL_MACHINE, std::wstring(kMachineUpgradeCodes) + kFirstUpgradeCode,
                      L"0123456789ABCDEF0123456789ABCDEF", L"");
    // A value that is no packed GUID is no product code.
    setRegistryString(HKEY_LOCAL_MACHINE, std::wstring(kMachineUpgradeCodes) + kFirstUpgradeCode, L"note", L"");
    // The same product code stands under both machine upgrade codes, yet the result below lists it
    // once.
    setRegistryString(HKEY_LOCAL_MACHINE, std::wstring(kMachineUpgradeCodes) + kSecondUpgradeCode,
                      L"0123456789ABCDEF0123456789ABCDEF", L"");

    const auto installations = findMsiInstallations(user);
    ASSERT_EQ(installations.size(), 2u);
    EXPECT_FALSE(installations[0].perMachine);
    EXPECT_EQ(installations[0].productCodes, std::vector<std::wstring>{kProductCode});
    EXPECT_TRUE(installations[1].perMachine);
    EXPECT_EQ(installations[1].productCodes, std::vector<std::wstring>{L"{76543210-BA98-FEDC-1032-547698BADCFE}"});
}

TEST_F(MsiInstallationLookup, AnUpgradeCodeWithoutProductCodesStillMarksTheScope) {
    createRegistryKey(HKEY_LOCAL_MACHINE, std::wstring(kMachineUpgradeCodes) + kSecondUpgradeCode);
    const auto installations = findMsiInstallations(user);
    ASSERT_EQ(installations.size(), 1u);
    EXPECT_TRUE(installations[0].perMachine);
    // An entry may have no product codes at all, so callers must not count on a first one.
    EXPECT_TRUE(installations[0].productCodes.empty());
}

}  // namespace
