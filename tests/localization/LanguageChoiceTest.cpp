// From the user's UI language to the string-table language whose texts are shown.

#include "common/StringUtils.h"
#include "localization/LocalizationEngine.h"
#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Each table named in the cases below must define all of these itself, because the expected texts
// are read straight from that table. UninstallConfirmTitle is not among them.
const std::vector<std::string> usedKeys = {
    "UninstallConfirmLabel", "UninstallConfirmContent", "UninstallConfirmContentMSI", "UninstallButtonText",
    "OpenControlPanelButtonText", "CancelButtonText", "UninstallTitle", "UninstallingText", "UninstallFinishText",
    "UninstallFinishButton", "ProgressInitialAnnouncement", "ControlTypeButton", "ButtonAccDescription",
    "UninstallIncompleteText", "UninstallIncompleteDetails", "TryAgainButtonText", "CloseButtonText"};

// The reader holds its own copy of the text and returns it on each call. It can't stand for a
// missing table; the test for a failed initialize passes its own reader for that.
LocalizationEngine::TableReader tableOf(std::string text) {
    return [text] { return std::optional<std::string>(text); };
}

LocalizationEngine::LanguageNameSource languageOf(std::string name) {
    return [name] { return name; };
}

// Fills in the app name without the engine, so that the expected texts are worked out separately
// from the code under test.
std::wstring withAppName(const std::string& text) {
    return toWide(std::regex_replace(text, std::regex("\\{APP_NAME\\}"), "Talvo"));
}

struct ChoiceCase {
    LANGID languageId;
    // Spelled exactly as in the string table: it is also used for a JSON lookup, which is
    // case-sensitive.
    std::string expectedTable;
    bool expectedRightToLeft;
};

// GoogleTest finds this by argument type and uses it in failure messages. The id is printed in hex
// without leading zeros, so 0x0C0C shows as 0xc0c.
void PrintTo(const ChoiceCase& choiceCase, std::ostream* out) {
    *out << "LANGID 0x" << std::hex << choiceCase.languageId;
}

class TableChosenForLanguageId : public ::testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override {
        // Empties the log so that the check at the end of the test sees its own errors only.
        localization_test::takeLoggedErrors();
        tableText = localization_test::sourceTableText();
        ASSERT_FALSE(tableText.empty());
    }

    std::string tableText;
};

// Follows the whole path from language id to language name to table to texts. For 0x0816 the name
// is Portuguese (Portugal), which the table lacks, so Portuguese is loaded and its texts are
// expected.
TEST_P(TableChosenForLanguageId, LoadsTheMostSpecificTableThatExists) {
    const ChoiceCase& choice = GetParam();
    LocalizationEngine engine;
    ASSERT_TRUE(engine.initialize(tableOf(tableText),
                                  languageOf(LocalizationEngine::languageNameForLangId(choice.languageId))));
    EXPECT_EQ(engine.getLoadedLanguageName(), choice.expectedTable);
    // Direction belongs to the language that was loaded; among these cases it is true for Hebrew
    // and Arabic.
    EXPECT_EQ(engine.isRightToLeft(), choice.expectedRightToLeft);

    const nlohmann::json texts = nlohmann::json::parse(tableText).at(choice.expectedTable);
    for (const std::string& key : usedKeys) {
        // Comparing with the chosen table, not just checking for some text, catches an English
        // text that was left in place of the language's own.
        EXPECT_EQ(engine.getString(key), withAppName(texts.at(key).get<std::string>())) << key;
    }
    // Fails if the id was unknown to the language table or a key was undefined, as both are
    // logged.
    EXPECT_TRUE(localization_test::takeLoggedErrors().empty());
}

// The low ten bits of a LANGID are the language and the upper six its regional variant. 0x0C0C is
// language 0x0C with variant 3 and gets French (Canadian), while 0x040C, variant 1 of the same
// language, stays French in the list below.
const ChoiceCase addedOrChangedIds[] = {
    {0x040D, "Hebrew", true},
    {0x0422, "Ukrainian", false},
    {0x0809, "English (United Kingdom)", false},
    {0x0C09, "English (United Kingdom)", false},
    {0x1009, "English (United Kingdom)", false},
    {0x1409, "English (United Kingdom)", false},
    {0x1809, "English (United Kingdom)", false},
    {0x1C09, "English (United Kingdom)", false},
    {0x2009, "English (United Kingdom)", false},
    {0x2409, "English (United Kingdom)", false},
    {0x2809, "English (United Kingdom)", false},
    {0x2C09, "English (United Kingdom)", false},
    {0x3009, "English (United Kingdom)", false},
    {0x4009, "English (United Kingdom)", false},
    {0x4409, "English (United Kingdom)", false},
    {0x4809, "English (United Kingdom)", false},
    {0x0C0C, "French (Canadian)", false},
    {0x080A, "Spanish Latin America", false},
    {0x100A, "Spanish Latin America", false},
    {0x140A, "Spanish Latin America", false},
    {0x180A, "Spanish Latin America", false},
    {0x1C0A, "Spanish Latin America", false},
    {0x200A, "Spanish Latin America", false},
    {0x240A, "Spanish Latin America", false},
    {0x280A, "Spanish Latin America", false},
    {0x2C0A, "Spanish Latin America", false},
    {0x300A, "Spanish Latin America", false},
    {0x340A, "Spanish Latin America", false},
    {0x380A, "Spanish Latin America", false},
    {0x3C0A, "Spanish Latin America", false},
    {0x400A, "Spanish Latin America", false},
    {0x440A, "Spanish Latin America", false},
    {0x480A, "Spanish Latin America", false},
    {0x4C0A, "Spanish Latin America", false},
    {0x500A, "Spanish Latin America", false},
    {0x540A, "Spanish Latin America", false},
    {0x580A, "Spanish Latin America", false},
    {0x0C04, "Chinese (Taiwan)", false},
    {0x1404, "Chinese (Taiwan)", false},
    {0x7C04, "Chinese (Taiwan)", false},
    // The table has no Portuguese (Portugal), so Portugal falls back to Portuguese.
    {0x0816, "Portuguese", false},
};

// Neighbours of the ids above that must not be drawn into the regional tables: 0x040A and 0x0C0A
// stay Spanish although many other ids ending in 0A are Spanish Latin America. 0x0052 and 0x0024
// carry no variant bits and must be known as they are.
const ChoiceCase unchangedIds[] = {
    {0x0409, "English", false},          {0x040A, "Spanish", false},   {0x0C0A, "Spanish", false},
    {0x0404, "Chinese (Taiwan)", false}, {0x0804, "Chinese", false},   {0x1004, "Chinese", false},
    {0x7804, "Chinese", false},          {0x0416, "Portuguese", false}, {0x0401, "Arabic", true},
    {0x2C01, "Arabic", true},            {0x3801, "Arabic", true},    {0x040C, "French", false},
    {0x080C, "French", false},           {0x100C, "French", false},   {0x0407, "German", false},
    {0x0807, "German", false},           {0x0411, "Japanese", false}, {0x0412, "Korean", false},
    {0x0419, "Russian", false},          {0x0402, "Bulgarian", false}, {0x081A, "Serbian", false},
    {0x0406, "Danish", false},           {0x0052, "Welsh", false},    {0x0024, "Slovenian", false},
    {0x041F, "Turkish", false},          {0x0413, "Dutch", false},
};

// Both lists run through the same test; the prefix in the test name tells which of them a failing
// id belongs to.
INSTANTIATE_TEST_SUITE_P(AddedOrChanged, TableChosenForLanguageId, ::testing::ValuesIn(addedOrChangedIds));
INSTANTIATE_TEST_SUITE_P(Unchanged, TableChosenForLanguageId, ::testing::ValuesIn(unchangedIds));

TEST(TableChosenForUnknownLanguage, IsEnglishWithTheUnknownIdLogged) {
    localization_test::takeLoggedErrors();
    LocalizationEngine engine;
    // The id is turned into a name inside the language source, so the fallback to English happens
    // while initialize is running.
    ASSERT_TRUE(engine.initialize(tableOf(localization_test::sourceTableText()),
                                  [] { return LocalizationEngine::languageNameForLangId(0x041E); }));
    EXPECT_EQ(engine.getLoadedLanguageName(), "English");
    EXPECT_FALSE(engine.isRightToLeft());
    EXPECT_EQ(engine.getString("CancelButtonText"), L"Cancel");
    // The message gives the id in decimal: 0x041E is 1024 + 30 = 1054. A single entry also shows
    // that the lookup of the English text logged nothing.
    EXPECT_EQ(localization_test::takeLoggedErrors(),
              std::vector<std::string>{
                  "Couldn't find given language in our id table, langid: 1054 ; Defaulting to English"});
}

// Here the user's language is given by name, so the choice of table is tested apart from the
// language ids.
struct FallbackCase {
    std::string userLanguage;
    std::string expectedTable;
    std::wstring expectedCancelText;
};

void PrintTo(const FallbackCase& fallbackCase, std::ostream* out) { *out << fallbackCase.userLanguage; }

class MostSpecificTable : public ::testing::TestWithParam<FallbackCase> {};

// A table with a Portugal variant but no Canadian French and no Hebrew.
const std::string variantTable = R"json({
  "English": {"CancelButtonText": "Cancel"},
  "French": {"CancelButtonText": "Annuler"},
  "Portuguese": {"CancelButtonText": "Cancelar"},
  "portuguese (portugal)": {"CancelButtonText": "Cancelar (PT)"}
})json";

// Names are matched without regard to case, and the loaded name is reported as the table spells
// it: the user's Portuguese (Portugal) gives portuguese (portugal).
TEST_P(MostSpecificTable, IsTheWholeNameThenTheBaseNameThenEnglish) {
    LocalizationEngine engine;
    ASSERT_TRUE(engine.initialize(tableOf(variantTable), languageOf(GetParam().userLanguage)));
    EXPECT_EQ(engine.getLoadedLanguageName(), GetParam().expectedTable);
    EXPECT_EQ(engine.getString("CancelButtonText"), GetParam().expectedCancelText);
}

// French (Canadian) is absent, so its base French is used. Hebrew has no base name and goes
// straight to English. For English (United Kingdom) the base name and the last resort are the same
// table.
INSTANTIATE_TEST_SUITE_P(Cases, MostSpecificTable,
                         ::testing::Values(FallbackCase{"Portuguese (Portugal)", "portuguese (portugal)", L"Cancelar (PT)"},
                                           FallbackCase{"Portuguese", "Portuguese", L"Cancelar"},
                                           FallbackCase{"French (Canadian)", "French", L"Annuler"},
                                           FallbackCase{"Hebrew", "English", L"Cancel"},
                                           FallbackCase{"English (United Kingdom)", "English", L"Cancel"}));

TEST(TableLanguages, AreTheWholeNameTheBaseNameAndEnglish) {
    using Names = std::vector<std::string>;
    // The base name is found without parentheses too: Spanish Latin America leads to Spanish.
    EXPECT_EQ(LocalizationEngine::tableLanguagesFor("Spanish Latin America"),
              (Names{"Spanish Latin America", "Spanish", "English"}));
    EXPECT_EQ(LocalizationEngine::tableLanguagesFor("Chinese (Taiwan)"), (Names{"Chinese (Taiwan)", "Chinese", "English"}));
    EXPECT_EQ(LocalizationEngine::tableLanguagesFor("Hebrew"), (Names{"Hebrew", "English"}));
    // English is already the base name here and is listed once, not twice. The list therefore has
    // one to three names, ordered from most specific to English.
    EXPECT_EQ(LocalizationEngine::tableLanguagesFor("English (United Kingdom)"), (Names{"English (United Kingdom)", "English"}));
    EXPECT_EQ(LocalizationEngine::tableLanguagesFor("English"), (Names{"English"}));
}

// The direction is state of the engine that a failed initialize must reset, otherwise a window
// could be mirrored while no texts are loaded.
TEST(RightToLeft, IsFalseBeforeInitializeAndAfterAFailedOne) {
    LocalizationEngine engine;
    EXPECT_FALSE(engine.isRightToLeft());
    // A table without English is accepted as long as it can be read.
    ASSERT_TRUE(engine.initialize(tableOf(R"({"Arabic": {"A": "b"}})"), languageOf("Arabic")));
    EXPECT_TRUE(engine.isRightToLeft());
    // The language source would still answer Arabic, so a false result afterwards comes from the
    // failed load and not from another language.
    EXPECT_FALSE(engine.initialize([] { return std::optional<std::string>(); }, languageOf("Arabic")));
    EXPECT_FALSE(engine.isRightToLeft());
}

}  // namespace
