/*
 * Checks the functions that turn a folder text with variables into a path that can be used.
 * expandPathVariables fills in variables from a given map, and asFullFolderPath accepts only a
 * complete folder path. Both answer a text they refuse with nullopt, which the tables list beside
 * the accepted ones. The last test compares machinePathVariables with what Windows itself reports.
 */
#include "uninstaller/profiles/PathVariables.h"

#include "common/StringUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace {

using profiles::asFullFolderPath;
using profiles::expandPathVariables;

struct ExpansionCase {
    const wchar_t* text;
    std::optional<std::wstring> expected;
};

TEST(PathVariablesTest, OnlyTheGivenVariablesAreExpandedAndAnyOtherMakesThePathUnnamed) {
    // Only this map counts, not the environment: USERNAME and LOCALAPPDATA are normally set in a
    // Windows session and are still refused. Names match in any case, and a percent sign that
    // forms no known variable spoils the whole text.
    const profiles::PathVariables variables{{L"USERPROFILE", L"D:\\Profiles\\bob"}, {L"SystemDrive", L"D:"}};
    const ExpansionCase cases[] = {
        {L"%USERPROFILE%\\AppData\\Local", L"D:\\Profiles\\bob\\AppData\\Local"},
        {L"%userprofile%\\Desktop", L"D:\\Profiles\\bob\\Desktop"},
        {L"%SystemDrive%\\Users\\ann", L"D:\\Users\\ann"},
        {L"C:\\Plain\\Path", L"C:\\Plain\\Path"},
        {L"%USERPROFILE%%SystemDrive%", L"D:\\Profiles\\bobD:"},
        {L"%USERNAME%\\Desktop", std::nullopt},
        {L"%LOCALAPPDATA%\\x", std::nullopt},
        {L"%USERPROFILE\\Desktop", std::nullopt},
        {L"50%\\x", std::nullopt},
        {L"%%\\x", std::nullopt},
        {L"", L""},
    };
    for (const ExpansionCase& testCase : cases) {
        EXPECT_EQ(expandPathVariables(testCase.text, variables), testCase.expected) << toNarrow(testCase.text);
    }
}

TEST(PathVariablesTest, OnlyFullFoldersBelowADriveOrShareAreUsable) {
    // One trailing backslash is dropped. A bare drive or share is refused, as are C:Users and
    // \Users\bob, whose meaning depends on the current folder or drive. Empty text, which expands
    // to itself above, is no folder here.
    const ExpansionCase cases[] = {
        {L"C:\\Users\\bob", L"C:\\Users\\bob"},
        {L"C:\\Users\\bob\\", L"C:\\Users\\bob"},
        {L"\\\\server\\share\\bob", L"\\\\server\\share\\bob"},
        {L"C:\\", std::nullopt},
        {L"C:", std::nullopt},
        {L"C:Users", std::nullopt},
        {L"Users\\bob", std::nullopt},
        {L"\\Users\\bob", std::nullopt},
        {L"\\\\server\\share", std::nullopt},
        {L"\\\\server\\share\\", std::nullopt},
        {L"C:\\Users\\..\\Windows", std::nullopt},
        {L"C:\\Users\\\\bob", std::nullopt},
        {L"C:/Users/bob", std::nullopt},
        {L"\\\\?\\C:\\Users\\bob", std::nullopt},
        {L"", std::nullopt},
    };
    for (const ExpansionCase& testCase : cases) {
        EXPECT_EQ(asFullFolderPath(testCase.text), testCase.expected) << toNarrow(testCase.text);
    }
}

TEST(PathVariablesTest, MachineVariablesNameTheWindowsFolderAndItsDrive) {
    wchar_t windows[MAX_PATH + 1] = {};
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    const profiles::PathVariables variables = profiles::machinePathVariables();
    // The bar cannot occur in a Windows path, so it keeps the three results apart. The drive is
    // the first two characters of the Windows folder, such as C: from C:\Windows.
    EXPECT_EQ(expandPathVariables(L"%SystemRoot%|%windir%|%SystemDrive%", variables),
              std::wstring(windows) + L"|" + windows + L"|" + std::wstring(windows, 2));
    EXPECT_EQ(expandPathVariables(L"%USERPROFILE%", variables), std::nullopt);
}

}  // namespace
