/*
 * Checks how installed copies are found in the registry, and the registry helpers for reading and
 * deleting. Each test starts on redirected, empty roots, plants the few keys or values it needs
 * and then asks the functions under test. An uninstall entry marks the exe installation, an
 * upgrade code key marks an MSI one, and OriginalInstallPath values give the MSI folders. The
 * RegistryPrimitives tests work mainly on one scratch key and pin down value types, text ends,
 * absence and deletion.
 */
#include "common/PathUtils.h"
#include "tests/support/RegistryOverride.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/product/InstallationDiscovery.h"
#include "uninstaller/profiles/ProfileFactories.h"
#include "uninstaller/registry/Registry.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

using testing_support::createRegistryKey;
using testing_support::setRegistryString;

const wchar_t* const kExeEntry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo";
const wchar_t* const kProductKey = L"SOFTWARE\\Brant Ember Native";
const wchar_t* const kProductKeyWow64 = L"SOFTWARE\\WOW6432Node\\Brant Ember Native";
const wchar_t* const kFirstUserUpgradeCode =
    L"SOFTWARE\\Microsoft\\Installer\\UpgradeCodes\\3A5C7E9B1D2F4A6C8E0B2D4F6A8C0E1B";
const wchar_t* const kSecondUserUpgradeCode =
    L"SOFTWARE\\Microsoft\\Installer\\UpgradeCodes\\6D8F0A2C4E6B8D0F1A3C5E7B9D1F3A5C";
// This is the same upgrade code as the second user one. Per-machine installations are looked up
// below SOFTWARE\Classes\Installer, per-user ones below SOFTWARE\Microsoft\Installer.
const wchar_t* const kSecondMachineUpgradeCode =
    L"SOFTWARE\\Classes\\Installer\\UpgradeCodes\\6D8F0A2C4E6B8D0F1A3C5E7B9D1F3A5C";

// Every test sees empty HKCU and HKLM roots of its own.
class InstallationDiscovery : public ::testing::Test {
protected:
    // Must stay declared before the profile: members are initialised in this order, and the
    // profile has to be made when HKCU is already redirected.
    testing_support::RegistryOverride registry;
    // Its hive root is the redirected HKCU; its folders are read where a test makes it.
    const profiles::UserProfile user = profiles::makeCurrentUserProfile(L"");
};

TEST_F(InstallationDiscovery, NothingInstalledOnEmptyRoots) {
    EXPECT_FALSE(isExeInstalled(user));
    EXPECT_FALSE(isUserMsiInstalled(user));
    EXPECT_FALSE(isMachineMsiInstalled());
    // A folder that is not recorded comes back as empty text, not as an error.
    EXPECT_EQ(getExeInstallFolder(user), L"");
    EXPECT_EQ(getUserMsiInstallFolder(user), L"");
    EXPECT_EQ(getMachineMsiInstallFolder(), L"");
}

TEST_F(InstallationDiscovery, ExeEntryKeepsItsTrailingBackslash) {
    setRegistryString(HKEY_CURRENT_USER, kExeEntry, L"InstallLocation", L"C:\\Users\\u\\AppData\\Local\\BrantEmber\\");
    EXPECT_TRUE(isExeInstalled(user));
    // The exe folder comes back exactly as stored, while the MSI folders in the next test lose a
    // backslash. Code that joins names to either has to allow for the difference.
    EXPECT_EQ(getExeInstallFolder(user), L"C:\\Users\\u\\AppData\\Local\\BrantEmber\\");
}

TEST_F(InstallationDiscovery, MsiFoldersLoseOneTrailingBackslash) {
    setRegistryString(HKEY_CURRENT_USER, kProductKey, L"OriginalInstallPath", L"C:\\Program Files\\X\\");
    setRegistryString(HKEY_LOCAL_MACHINE, kProductKey, L"OriginalInstallPath", L"C:\\Program Files\\Y\\\\");
    EXPECT_EQ(getUserMsiInstallFolder(user), L"C:\\Program Files\\X");
    EXPECT_EQ(getMachineMsiInstallFolder(), L"C:\\Program Files\\Y\\");
}

TEST_F(InstallationDiscovery, MachineFolderFallsBackToThe32BitView) {
    // Only the WOW6432Node key is planted, so the folder can come from nowhere but the fallback.
    setRegistryString(HKEY_LOCAL_MACHINE, kProductKeyWow64, L"OriginalInstallPath", L"C:\\Program Files (x86)\\Z\\");
    EXPECT_EQ(getMachineMsiInstallFolder(), L"C:\\Program Files (x86)\\Z");
}

TEST_F(InstallationDiscovery, The64BitViewWinsOverThe32BitView) {
    // Both views hold a folder, and the differing values show which one was read.
    setRegistryString(HKEY_LOCAL_MACHINE, kProductKey, L"OriginalInstallPath", L"C:\\A");
    setRegistryString(HKEY_LOCAL_MACHINE, kProductKeyWow64, L"OriginalInstallPath", L"C:\\B");
    EXPECT_EQ(getMachineMsiInstallFolder(), L"C:\\A");
}

TEST_F(InstallationDiscovery, EitherUpgradeCodeMarksAnMsiInstallation) {
    // An empty key is enough: the installation is recognised by the key being there, not by its
    // values.
    createRegistryKey(HKEY_CURRENT_USER, kSecondUserUpgradeCode);
    EXPECT_TRUE(isUserMsiInstalled(user));
    // The per-user key planted above must not count for the machine.
    EXPECT_FALSE(isMachineMsiInstalled());

    createRegistryKey(HKEY_LOCAL_MACHINE, kSecondMachineUpgradeCode);
    EXPECT_TRUE(isMachineMsiInstalled());
}

TEST_F(InstallationDiscovery, FirstUpgradeCodeAloneIsEnough) {
    createRegistryKey(HKEY_CURRENT_USER, kFirstUserUpgradeCode);
    EXPECT_TRUE(isUserMsiInstalled(user));
}

TEST_F(InstallationDiscovery, UpgradeCodesHaveNo32BitFallback) {
    // Unlike the install folder, which is also looked up below WOW6432Node, an upgrade code
    // planted there must stay unseen.
    createRegistryKey(HKEY_LOCAL_MACHINE,
                      L"SOFTWARE\\WOW6432Node\\Classes\\Installer\\UpgradeCodes\\6D8F0A2C4E6B8D0F1A3C5E7B9D1F3A5C");
    EXPECT_FALSE(isMachineMsiInstalled());
}

const wchar_t* const kUserShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

TEST_F(InstallationDiscovery, UpdateFolderIsBelowLocalAppData) {
    testing_support::TempFolder localAppData;
    setRegistryString(HKEY_CURRENT_USER, kUserShellFolders, L"Local AppData", localAppData.path());
    // The profile is made here, after the folder was planted, because its folders are read when it
    // is made. The fixture's own profile was made before that and would not show the planted
    // folder.
    EXPECT_EQ(getUpdateFolder(profiles::makeCurrentUserProfile(L"")), localAppData.path() + L"\\BrantEmberLauncher");
}

TEST_F(InstallationDiscovery, UpdateFolderWithoutLocalAppDataIsTheBareName) {
    setRegistryString(HKEY_CURRENT_USER, kUserShellFolders, L"Local AppData", L"");
    // Confirms the starting point: if Windows still supplied a folder here, the next check would
    // say nothing about the missing one.
    ASSERT_EQ(getSpecialFolderPath(CSIDL_LOCAL_APPDATA), L"");
    // The name is joined with nothing in front of it, so the result is not empty even when the
    // local folder is unknown.
    EXPECT_EQ(getUpdateFolder(profiles::makeCurrentUserProfile(L"")), L"\\BrantEmberLauncher");
}

class RegistryPrimitives : public ::testing::Test {
protected:
    testing_support::RegistryOverride registry;
    const std::wstring key = L"Software\\PrimitiveTest";
};

TEST_F(RegistryPrimitives, LongValueIsReadWhole) {
    const std::wstring longText(3000, L'x');  // 6000 bytes: more than the first 2080-byte query takes
    // The tail differs from the filler, so a read that stopped early or lost its end would show.
    // With it the value has 3004 characters.
    setRegistryString(HKEY_CURRENT_USER, key, L"Long", longText + L"\\end");
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, L"Long"), longText + L"\\end");
}

TEST_F(RegistryPrimitives, TextEndsAtTheFirstNul) {
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    common::UniqueHkey created(raw);
    const wchar_t stored[] = L"first\0second";
    // sizeof counts the whole array, 13 characters with both NULs, so the second word really
    // reaches the registry and the reader has to stop by itself.
    RegSetValueExW(created.get(), L"Multi", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored), sizeof(stored));
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, L"Multi"), L"first");
}

TEST_F(RegistryPrimitives, ExpandableTextIsNotExpanded) {
    HKEY raw = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr);
    common::UniqueHkey created(raw);
    const wchar_t stored[] = L"%TEMP%\\x";
    RegSetValueExW(created.get(), L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(stored), sizeof(stored));
    // Starts as false, so the check for true below proves that the call set it.
    bool expandable = false;
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, L"Expand", &expandable), L"%TEMP%\\x");
    EXPECT_TRUE(expandable);
}

TEST_F(RegistryPrimitives, MissingKeyOrValueReadsEmpty) {
    // Absence is an empty optional, while the stored empty text further down is a value. Callers
    // can rely on the two being different.
    EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, L"Software\\Nowhere", L"X").has_value());
    createRegistryKey(HKEY_CURRENT_USER, key);
    EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, key, L"Missing").has_value());
    setRegistryString(HKEY_CURRENT_USER, key, L"Empty", L"");
    EXPECT_EQ(readRegistryString(HKEY_CURRENT_USER, key, L"Empty"), L"");
}

// A number or a list is no folder name: it reads as absent, not as its bytes.
TEST_F(RegistryPrimitives, AValueOfAnotherTypeReadsAsAbsent) {
    HKEY raw = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr);
    common::UniqueHkey created(raw);
    // As text these four bytes would read "AA", since 0x0041 is the letter A. A reader that
    // ignored the value's type would therefore return something plausible.
    const DWORD number = 0x00410041;
    RegSetValueExW(created.get(), L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    // The written NUL and the one the compiler adds together form the double NUL that ends a
    // REG_MULTI_SZ list.
    const wchar_t list[] = L"first\0second\0";
    RegSetValueExW(created.get(), L"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list), sizeof(list));
    EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, key, L"Number").has_value());
    EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, key, L"List").has_value());
}

TEST_F(RegistryPrimitives, DeletesTreesAndValues) {
    // Two levels of subkeys are planted because a plain key deletion refuses a key that still has
    // subkeys.
    setRegistryString(HKEY_CURRENT_USER, key + L"\\Child\\Grandchild", L"V", L"1");
    setRegistryString(HKEY_CURRENT_USER, L"Software\\Run", L"Gone", L"1");
    setRegistryString(HKEY_CURRENT_USER, L"Software\\Run", L"Kept", L"1");

    EXPECT_EQ(deleteRegistryTree(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
    deleteRegistryValue(HKEY_CURRENT_USER, L"Software\\Run", L"Gone");
    // Deleting from a key that does not exist has to pass quietly and leave the other values
    // alone.
    deleteRegistryValue(HKEY_CURRENT_USER, L"Software\\Missing", L"Gone");

    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, key));
    EXPECT_FALSE(testing_support::registryValueExists(HKEY_CURRENT_USER, L"Software\\Run", L"Gone"));
    EXPECT_TRUE(testing_support::registryValueExists(HKEY_CURRENT_USER, L"Software\\Run", L"Kept"));
    // Deleting the same tree again reports an error, so a caller that may run twice must expect a
    // status other than success.
    EXPECT_NE(deleteRegistryTree(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
}

}  // namespace
