// From the user's UI language to the language whose texts are loaded.

#include "localization/LanguageTable.h"
#include "localization/LocalizationEngine.h"
#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct LanguageCase {
    LANGID languageId;
    std::string expectedName;
};

// Prints the id in decimal, so 0x0809 appears as 2057. The engine's log message uses decimal too.
void PrintTo(const LanguageCase& languageCase, std::ostream* out) {
    *out << "LANGID " << languageCase.languageId;
}

class LanguageNameForLangId : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override { localization_test::takeLoggedErrors(); }
};

// Checks the name before any table is looked at, so it may be one the string table lacks, such as
// Portuguese (Portugal). The empty log proves that English for 0x0409 is a real match and not the
// fallback.
TEST_P(LanguageNameForLangId, GivesTheLanguageWhoseTextsAreLoaded) {
    EXPECT_EQ(LocalizationEngine::languageNameForLangId(GetParam().languageId), GetParam().expectedName);
    EXPECT_TRUE(localization_test::takeLoggedErrors().empty());
}

// The whole name, regional part included: the engine falls back from it to the base language.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageNameForLangId,
                         ::testing::Values(LanguageCase{0x0409, "English"},
                                           LanguageCase{0x0809, "English (United Kingdom)"},
                                           LanguageCase{0x0404, "Chinese (Taiwan)"}, LanguageCase{0x0804, "Chinese"},
                                           LanguageCase{0x0C0C, "French (Canadian)"}, LanguageCase{0x040C, "French"},
                                           LanguageCase{0x580A, "Spanish Latin America"},
                                           LanguageCase{0x0C0A, "Spanish"}, LanguageCase{0x0816, "Portuguese (Portugal)"},
                                           LanguageCase{0x0807, "German"}, LanguageCase{0x0024, "Slovenian"},
                                           LanguageCase{0x0052, "Welsh"}, LanguageCase{0x7C1A, "Serbian"},
                                           LanguageCase{0x040D, "Hebrew"}, LanguageCase{0x0422, "Ukrainian"}));

struct UnknownLanguageCase {
    LANGID languageId;
    std::string expectedMessage;
};

void PrintTo(const UnknownLanguageCase& languageCase, std::ostream* out) {
    *out << "LANGID " << languageCase.languageId;
}

class UnknownLanguage : public ::testing::TestWithParam<UnknownLanguageCase> {
protected:
    // The test compares the complete log, so entries from earlier tests have to go first.
    void SetUp() override { localization_test::takeLoggedErrors(); }
};

// The returned name alone can't tell an unknown id from real English; the logged message makes the
// difference.
TEST_P(UnknownLanguage, FallsBackToEnglishAndLogsTheId) {
    EXPECT_EQ(LocalizationEngine::languageNameForLangId(GetParam().languageId), "English");
    EXPECT_EQ(localization_test::takeLoggedErrors(), std::vector<std::string>{GetParam().expectedMessage});
}

// 0x0009 is English without a regional variant. It isn't in the id table, so it yields English
// through the fallback and is logged, unlike 0x0409.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownLanguage,
    ::testing::Values(
        UnknownLanguageCase{0x0408, "Couldn't find given language in our id table, langid: 1032 ; Defaulting to English"},
        UnknownLanguageCase{0x041E, "Couldn't find given language in our id table, langid: 1054 ; Defaulting to English"},
        UnknownLanguageCase{0x0009, "Couldn't find given language in our id table, langid: 9 ; Defaulting to English"}));

TEST(LanguageTable, EveryKnownLanguageHasItsOwnOrItsBaseLanguagesTexts) {
    const nlohmann::json table = nlohmann::json::parse(localization_test::sourceTableText());
    // The counter is wider than a LANGID on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would not end.
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        // Gives no name for an unknown id, where languageNameForLangId would answer English, so
        // unknown ids are skipped here.
        if (const auto name = findLanguageName(static_cast<LANGID>(id))) {
            const std::vector<std::string> tried = LocalizationEngine::tableLanguagesFor(*name);
            // With three names the second is the base language. With two, as for Hebrew, the
            // second is English, and accepting it would let a language without any texts of its
            // own pass. Such a language needs its own entry.
            EXPECT_TRUE(table.contains(tried.at(0)) || (tried.size() > 2 && table.contains(tried.at(1)))) << id;
        }
    }
}

TEST(LanguageTable, UserLanguageIsOneOfTheStringTable) {
    const nlohmann::json table = nlohmann::json::parse(localization_test::sourceTableText());
    // Accepts the first name only, so the UI language the tests run under must have its own entry
    // in the table.
    EXPECT_TRUE(table.contains(LocalizationEngine::tableLanguagesFor(LocalizationEngine::instance().getUserLanguageName()).at(0)));
}

}  // namespace
