// The shipped string table: its languages, keys, placeholders and texts.

#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Table = nlohmann::ordered_json;

// The order counts: the table has to list its languages in exactly this sequence, and the key test
// walks this list to look up each language.
const std::vector<std::string> languagesInOrder = {
    "Arabic", "Bulgarian", "Catalan", "Chinese", "Chinese (Taiwan)", "Croatian", "Czech", "Danish", "Dutch",
    "English", "English (United Kingdom)", "French", "French (Canadian)", "German", "Hebrew", "Hungarian",
    "Indonesian", "Italian", "Japanese", "Korean", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian",
    "Serbian", "Slovenian", "Spanish", "Spanish Latin America", "Swedish", "Turkish", "Welsh", "Ukrainian"};

// Key order of the English section. The other languages follow the same order with ControlTypeLink
// left out, so a new key belongs here at the place it has in the table.
const std::vector<std::string> englishKeysInOrder = {
    "DownloadCanceled", "InstallationCanceled", "InstallMsiFailed", "IntegrityCheckFailed", "CloseButtonText",
    "PassingParamsNotSupported", "InstallPackageRejected", "InstallPackageRejectedDetails",
    "AnotherInstallationInProgress", "AnotherInstallationInProgressDetails", "InstallDirPermissionDenied",
    "HelpInstallDetails", "AppNameText", "ConvergedDownloadingText", "ConvergedInstallingText",
    "ConvergedSuccessText", "ConvergedAlreadyInstalledText", "ConvergedNetworkUnavailableHeader",
    "ConvergedNetworkUnavailableDetails", "ConvergedNotEnoughDiskSpaceHeader", "ConvergedNotEnoughDiskSpaceDetails",
    "ConvergedLaunchFailure", "ConvergedLaunchFailureDetail", "ConvergedGenericErrorHeader",
    "ConvergedGenericErrorDetails", "ConvergedQuitInstallationHeader", "ConvergedQuitInstallationDetails",
    "TryAgainButtonText", "ContinueButtonText", "QuitButtonText", "ProgressInitialAnnouncement",
    "ProgressBarUpdate", "ControlTypeButton", "ControlTypeLink", "OSNotSupportedHeader", "OSNotSupportedDetails",
    "OpenInBrowser", "JoinInBrowser", "UninstallConfirmTitle", "UninstallConfirmLabel", "UninstallConfirmContent",
    "UninstallConfirmContentMSI", "UninstallButtonText", "OpenControlPanelButtonText", "CancelButtonText",
    "UninstallTitle", "UninstallingText", "UninstallFinishText", "UninstallFinishButton", "ButtonAccDescription",
    "ProxyMessageText", "UninstallIncompleteText", "UninstallIncompleteDetails"};

// The texts the program shows, exactly as the English table must word them.
const std::vector<std::pair<std::string, std::string>> usedEnglishTexts = {
    {"UninstallConfirmTitle", "{APP_NAME}"},
    {"UninstallConfirmLabel", "Uninstall {APP_NAME}"},
    {"UninstallConfirmContent", "Do you want to uninstall {APP_NAME}?"},
    {"UninstallConfirmContentMSI",
     "To uninstall {APP_NAME}, open the Windows Control Panel, select {APP_NAME}, and then select Uninstall."},
    {"UninstallButtonText", "Uninstall"},
    {"OpenControlPanelButtonText", "Open control panel"},
    {"CancelButtonText", "Cancel"},
    {"UninstallTitle", "{APP_NAME} uninstaller"},
    {"UninstallingText", "Uninstalling {APP_NAME}..."},
    {"UninstallFinishText", "{APP_NAME} uninstalled"},
    {"UninstallFinishButton", "Done"},
    {"ProgressInitialAnnouncement", "Press space bar to get current progress."},
    {"ControlTypeButton", "Button"},
    {"ButtonAccDescription", "To activate press spacebar"},
    {"AppNameText", "{APP_NAME} installer"},
    {"UninstallIncompleteText", "{APP_NAME} couldn't be fully uninstalled"},
    {"UninstallIncompleteDetails", "Close {APP_NAME} and any program that uses its files, and then try again."},
    {"TryAgainButtonText", "Try again"},
    {"CloseButtonText", "Close"},
};

// The title is the product name alone in every language.
const std::set<std::string> keysSameInEveryLanguage = {"UninstallConfirmTitle"};
// British English writes most texts like US English; these keys must show the British spelling.
const std::set<std::string> britishSpellingKeys = {"DownloadCanceled", "InstallationCanceled", "ProgressBarUpdate"};

// Parses the file afresh for each caller. The ordered JSON type keeps members in file order, where
// the default nlohmann::json would sort them by key and hide a wrong order. If the file cannot be
// read the text is empty, parse throws, and the calling test fails.
Table loadTable() { return Table::parse(localization_test::sourceTableText()); }

// Lists an object's keys in file order, which lets the tests compare whole sequences and catch a
// missing, extra or moved key at once.
std::vector<std::string> memberNames(const Table& object) {
    std::vector<std::string> names;
    for (const auto& member : object.items()) {
        names.push_back(member.key());
    }
    return names;
}

// Collects the placeholders with their counts but without their order, since a translation may
// move them. The English UninstallConfirmContentMSI text yields {APP_NAME} twice, so a translation
// naming it once does not match.
std::multiset<std::string> placeholdersOf(const std::string& text) {
    // Only capitals, digits, underscores and hyphens count as a name. A translation that writes
    // {app_name} therefore yields nothing here and fails against the English {APP_NAME}.
    static const std::regex placeholder("\\{[A-Z0-9_-]+\\}");
    std::multiset<std::string> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), placeholder); match != std::sregex_iterator();
         ++match) {
        found.insert(match->str());
    }
    return found;
}

TEST(StringTable, IsValidUtf8WithoutByteOrderMark) {
    const std::string text = localization_test::sourceTableText();
    ASSERT_FALSE(text.empty());
    // Searching backwards from position 0 can only match at the very start, so the result is 0
    // when the mark is there and npos otherwise.
    EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u);
    // With MB_ERR_INVALID_CHARS the conversion returns 0 at an invalid sequence; the null buffer
    // of size 0 asks just for the length, so nothing is written.
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                  nullptr, 0),
              0);
}

TEST(StringTable, HoldsTheLanguagesInTheirOrder) {
    EXPECT_EQ(memberNames(loadTable()), languagesInOrder);
}

TEST(StringTable, EnglishHoldsEveryKeyInItsOrder) {
    EXPECT_EQ(memberNames(loadTable().at("English")), englishKeysInOrder);
}

TEST(StringTable, EveryOtherLanguageHoldsTheEnglishKeysButTheLinkType) {
    std::vector<std::string> expected = englishKeysInOrder;
    // The key must be in the list: find would otherwise return end(), which erase does not accept.
    expected.erase(std::find(expected.begin(), expected.end(), "ControlTypeLink"));
    const Table table = loadTable();
    for (const std::string& language : languagesInOrder) {
        if (language != "English") {
            EXPECT_EQ(memberNames(table.at(language)), expected) << language;
        }
    }
}

TEST(StringTable, UsedEnglishTextsAreWordedExactly) {
    // Copied, not bound by reference to the element, because the table returned by loadTable() is
    // gone after this statement.
    const Table english = loadTable().at("English");
    for (const auto& [key, text] : usedEnglishTexts) {
        EXPECT_EQ(english.at(key).get<std::string>(), text) << key;
    }
}

TEST(StringTable, EveryTextIsANonEmptyStringWithoutOuterBlanks) {
    const Table table = loadTable();
    for (const auto& [language, texts] : table.items()) {
        for (const auto& [key, text] : texts.items()) {
            // A fatal check, because get<std::string>() below throws on a value of another type.
            ASSERT_TRUE(text.is_string()) << language << "/" << key;
            const std::string value = text.get<std::string>();
            // front() and back() below need at least one character.
            ASSERT_FALSE(value.empty()) << language << "/" << key;
            EXPECT_NE(value.front(), ' ') << language << "/" << key;
            EXPECT_NE(value.back(), ' ') << language << "/" << key;
        }
    }
}

TEST(StringTable, PlaceholdersMatchTheEnglishTextOfTheSameKey) {
    const Table table = loadTable();
    const Table& english = table.at("English");
    for (const auto& [language, texts] : table.items()) {
        for (const auto& [key, text] : texts.items()) {
            // A key that English lacks makes at() throw, which also fails the test.
            EXPECT_EQ(placeholdersOf(text.get<std::string>()), placeholdersOf(english.at(key).get<std::string>()))
                << language << "/" << key;
        }
    }
}

TEST(StringTable, TranslationsDifferFromEnglish) {
    const Table table = loadTable();
    const Table& english = table.at("English");
    for (const auto& [language, texts] : table.items()) {
        if (language == "English") {
            continue;
        }
        for (const auto& [key, text] : texts.items()) {
            // Decides which texts may repeat the English wording. UninstallConfirmTitle may in
            // every language; CancelButtonText may only in English (United Kingdom);
            // DownloadCanceled may in none, since the British text must show its own spelling.
            const bool mayEqual = keysSameInEveryLanguage.count(key) != 0 ||
                                  (language == "English (United Kingdom)" && britishSpellingKeys.count(key) == 0);
            if (!mayEqual) {
                EXPECT_NE(text.get<std::string>(), english.at(key).get<std::string>()) << language << "/" << key;
            }
        }
    }
}

}  // namespace
