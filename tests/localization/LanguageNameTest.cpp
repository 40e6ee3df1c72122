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

void PrintTo(const LanguageCase& languageCase, std::ostream* out) {
    *out << "LANGID " << languageCase.languageId;
}

class LanguageNameForLangId : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override { localization_test::takeLoggedErrors(); }
};

TEST_P(LanguageNameForLangId, GivesTheLanguageWhoseTextsAreLoaded) {
    EXPECT_EQ(LocalizationEngine::languageNameForLangId(GetParam().languageId), GetParam().expectedName);
    EXPECT_TRUE(localization_test::takeLoggedErrors().empty());
}

// Regional names are cut at their first blank, except Chinese, whose two scripts differ.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageNameForLangId,
                         ::testing::Values(LanguageCase{0x0409, "English"}, LanguageCase{0x0809, "English"},
                                           LanguageCase{0x0404, "Chinese (Taiwan)"}, LanguageCase{0x0804, "Chinese"},
                                           LanguageCase{0x0C0C, "French"}, LanguageCase{0x040C, "French"},
                                           LanguageCase{0x580A, "Spanish"}, LanguageCase{0x0C0A, "Spanish"},
                                           LanguageCase{0x0807, "German"}, LanguageCase{0x0024, "Slovenian"},
                                           LanguageCase{0x0052, "Welsh"}, LanguageCase{0x7C1A, "Serbian"}));

struct UnknownLanguageCase {
    LANGID languageId;
    std::string expectedMessage;
};

void PrintTo(const UnknownLanguageCase& languageCase, std::ostream* out) {
    *out << "LANGID " << languageCase.languageId;
}

class UnknownLanguage : public ::testing::TestWithParam<UnknownLanguageCase> {
protected:
    void SetUp() override { localization_test::takeLoggedErrors(); }
};

TEST_P(UnknownLanguage, FallsBackToEnglishAndLogsTheId) {
    EXPECT_EQ(LocalizationEngine::languageNameForLangId(GetParam().languageId), "English");
    EXPECT_EQ(localization_test::takeLoggedErrors(), std::vector<std::string>{GetParam().expectedMessage});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownLanguage,
    ::testing::Values(
        UnknownLanguageCase{0x040D, "Couldn't find given language in our id table, langid: 1037 ; Defaulting to English"},
        UnknownLanguageCase{0x0422, "Couldn't find given language in our id table, langid: 1058 ; Defaulting to English"},
        UnknownLanguageCase{0x0009, "Couldn't find given language in our id table, langid: 9 ; Defaulting to English"}));

TEST(LanguageTable, EveryKnownLanguageSelectsALanguageOfTheStringTable) {
    const nlohmann::json table = nlohmann::json::parse(localization_test::sourceTableText());
    int knownIds = 0;
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        if (findLanguageName(static_cast<LANGID>(id))) {
            ++knownIds;
            EXPECT_TRUE(table.contains(LocalizationEngine::languageNameForLangId(static_cast<LANGID>(id)))) << id;
        }
    }
    EXPECT_EQ(knownIds, 104);
}

TEST(LanguageTable, UserLanguageIsOneOfTheStringTable) {
    const nlohmann::json table = nlohmann::json::parse(localization_test::sourceTableText());
    EXPECT_TRUE(table.contains(LocalizationEngine::instance().getUserLanguageName()));
}

}  // namespace
