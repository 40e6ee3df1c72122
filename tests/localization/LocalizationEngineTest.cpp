// Loading a string table for one user language and looking texts up, with small tables.

#include "localization/LocalizationEngine.h"
#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The errors are compared as whole strings, so these must match the engine's wording exactly,
// including punctuation.
const std::string notDefinedError = "Translation key is not defined in json localization file, returning empty string!";
const std::string notInitializedError = "Localization engine is not initialized, pls call initialize() first!";
// Only the start of the message; the JSON parser's own text follows it.
const std::string parseFailedPrefix = "Parsing localization json failed: ";

// Danish sorts before English, German after it; the last name is written in lower case.
const std::string smallTable = R"json({
  "Danish": {"CancelButtonText": "Annuller", "UninstallTitle": "Afinstallationsprogram til {APP_NAME}"},
  "English": {
    "CancelButtonText": "Cancel",
    "ControlTypeLink": "Link",
    "UninstallButtonText": "Uninstall",
    "UninstallConfirmContentMSI": "Select {APP_NAME}, then {APP_NAME} again, and {APP_NAME}.",
    "HelpInstallDetails": "For help, see {LINK-0}.",
    "ProgressBarUpdate": "{CURRENT_PERCENTAGE} percent complete"
  },
  "German": {"CancelButtonText": "Abbrechen", "UninstallButtonText": "Deinstallieren"},
  "chinese (taiwan)": {"CancelButtonText": "\u53d6\u6d88"}
})json";

// Takes an optional so that std::nullopt can play a missing table, which differs from a table that
// is there but empty.
LocalizationEngine::TableReader tableOf(std::optional<std::string> text) {
    return [text] { return text; };
}

LocalizationEngine::LanguageNameSource languageOf(std::string name) {
    return [name] { return name; };
}

// GoogleTest creates a new fixture for each test, so the engine starts uninitialized every time.
class LocalizationEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        localization_test::takeLoggedErrors();
        // Assertions are collected apart from logged errors, and both lists must start empty
        // because tests compare them in full.
        localization_test::takeReportedAssertions();
    }

    LocalizationEngine engine;
};

struct LookupCase {
    std::string userLanguage;
    std::string key;
    std::wstring expectedText;
    // The complete list of errors expected from loading and lookup together; empty means nothing
    // may be logged.
    std::vector<std::string> expectedErrors;
};

void PrintTo(const LookupCase& lookupCase, std::ostream* out) {
    *out << lookupCase.userLanguage << " user, key " << lookupCase.key;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class Lookup : public LocalizationEngineTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, GivesTheUsersTextWithTheAppNameFilledIn) {
    ASSERT_TRUE(engine.initialize(tableOf(smallTable), languageOf(GetParam().userLanguage)));
    EXPECT_EQ(engine.getString(GetParam().key), GetParam().expectedText);
    EXPECT_EQ(localization_test::takeLoggedErrors(), GetParam().expectedErrors);
}

// Besides the fallback, these cases fix three rules. Keys and language names match in any case.
// {APP_NAME} is replaced wherever it occurs, while {LINK-0} and {CURRENT_PERCENTAGE} stay for the
// caller. The order of languages goes by the spelling in the table: lower-case letters sort after
// capitals, so chinese (taiwan) comes after English and keeps its Link text, which a capital C
// would prevent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    ::testing::Values(
        // Languages after English keep the English texts they do not override.
        LookupCase{"German", "CancelButtonText", L"Abbrechen", {}},
        LookupCase{"German", "UninstallButtonText", L"Deinstallieren", {}},
        LookupCase{"German", "ControlTypeLink", L"Link", {}},
        // Languages before English never see the English texts.
        LookupCase{"Danish", "CancelButtonText", L"Annuller", {}},
        LookupCase{"Danish", "ControlTypeLink", L"", {notDefinedError}},
        LookupCase{"Danish", "UninstallButtonText", L"", {notDefinedError}},
        LookupCase{"Danish", "UninstallTitle", L"Afinstallationsprogram til Talvo", {}},
        LookupCase{"Chinese (Taiwan)", "CancelButtonText", L"\u53D6\u6D88", {}},
        LookupCase{"Chinese (Taiwan)", "ControlTypeLink", L"Link", {}},
        // A language the table lacks leaves the English texts.
        LookupCase{"Klingon", "CancelButtonText", L"Cancel", {}},
        LookupCase{"English", "cancelbuttontext", L"Cancel", {}},
        LookupCase{"English", "CANCELBUTTONTEXT", L"Cancel", {}},
        LookupCase{"english", "CancelButtonText", L"Cancel", {}},
        LookupCase{"English", "UninstallConfirmContentMSI", L"Select Talvo, then Talvo again, and Talvo.", {}},
        LookupCase{"English", "HelpInstallDetails", L"For help, see {LINK-0}.", {}},
        LookupCase{"English", "ProgressBarUpdate", L"{CURRENT_PERCENTAGE} percent complete", {}},
        LookupCase{"English", "UninstallButtonText", L"Uninstall", {}},
        LookupCase{"English", "NoSuchKey", L"", {notDefinedError}}));

// Gets the message from the JSON library itself, so the test doesn't depend on the library's exact
// wording. Text that parses gives an empty string.
std::string parserMessage(const std::string& text) {
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text);
        (void)parsed;
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

struct BadTableCase {
    std::string name;
    std::optional<std::string> tableText;
    bool expectedResult;
    // True where the failure surfaces as an exception message in the log; other failures leave the
    // log empty and show in the result or in the assertions.
    bool expectParseFailureLogged;
    // The failed conditions as written in the source, one entry for each failure, in order.
    std::vector<std::string> expectedAssertions;
};

class BadTable : public LocalizationEngineTest, public ::testing::WithParamInterface<BadTableCase> {};

TEST_P(BadTable, IsReportedWithoutCrashing) {
    const BadTableCase& badCase = GetParam();
    EXPECT_EQ(engine.initialize(tableOf(badCase.tableText), languageOf("German")), badCase.expectedResult);

    const std::vector<std::string> errors = localization_test::takeLoggedErrors();
    if (badCase.expectParseFailureLogged) {
        // Fatal on purpose: the next lines read errors[0], which must exist.
        ASSERT_EQ(errors.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix.
        EXPECT_EQ(errors[0].rfind(parseFailedPrefix, 0), 0u) << errors[0];
        // Something must follow the prefix, so that the log tells what was wrong.
        EXPECT_GT(errors[0].size(), parseFailedPrefix.size());
    } else {
        EXPECT_TRUE(errors.empty());
    }
    EXPECT_EQ(localization_test::takeReportedAssertions(), badCase.expectedAssertions);
}

// A missing or empty table fails quietly, since nothing is logged. A root that is not an object
// fails with an assertion, but a language that is not an object is logged like a syntax error. An
// object without languages succeeds with no texts. In TextsNotStrings, Count and List cause one
// assertion each and loading still succeeds. The names become part of the test names, so they must
// be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTable,
    ::testing::Values(BadTableCase{"Missing", std::nullopt, false, false, {}},
                      BadTableCase{"Empty", std::string(), false, false, {}},
                      BadTableCase{"SyntaxError", std::string("{\"English\": {\"Cancel\": "), false, true, {}},
                      BadTableCase{"RootIsArray", std::string("[\"English\"]"), false, false, {"false"}},
                      BadTableCase{"RootIsText", std::string("\"English\""), false, false, {"false"}},
                      BadTableCase{"LanguageIsNumber", std::string("{\"English\": 5}"), false, true, {}},
                      BadTableCase{"InvalidUtf8", std::string("{\"English\": {\"Cancel\": \"\xFF\"}}"), false, true,
                                   {}},
                      BadTableCase{"NoLanguages", std::string("{}"), true, false, {}},
                      BadTableCase{"TextsNotStrings",
                                   std::string("{\"German\": {\"Count\": 5, \"Cancel\": \"Abbrechen\", \"List\": [1]}}"),
                                   true, false, {"translation.is_string()", "translation.is_string()"}}),
    [](const ::testing::TestParamInfo<BadTableCase>& info) { return info.param.name; });

// The text breaks off inside an array. The log must hold the prefix followed by the parser's
// message unchanged, which the prefix check in BadTable doesn't prove.
TEST_F(LocalizationEngineTest, SyntaxErrorLogsTheParsersMessage) {
    const std::string text = "{\"English\": [";
    EXPECT_FALSE(engine.initialize(tableOf(text), languageOf("English")));
    EXPECT_EQ(localization_test::takeLoggedErrors(), std::vector<std::string>{parseFailedPrefix + parserMessage(text)});
}

TEST_F(LocalizationEngineTest, TextThatIsNotAStringIsSkippedAndTheRestLoads) {
    ASSERT_TRUE(engine.initialize(tableOf("{\"German\": {\"Count\": 5, \"Cancel\": \"Abbrechen\"}}"),
                                  languageOf("German")));
    EXPECT_EQ(engine.getString("Cancel"), L"Abbrechen");
    // The number isn't converted to text; the key counts as undefined, which is why the lookup
    // logs an error.
    EXPECT_EQ(engine.getString("Count"), L"");
    EXPECT_EQ(localization_test::takeLoggedErrors(), std::vector<std::string>{notDefinedError});
}

// Three lookups with two different keys leave one entry, so the message is logged once for the
// engine and not once per key.
TEST_F(LocalizationEngineTest, LookupsBeforeInitializeLogOnceAndGiveEmptyText) {
    EXPECT_EQ(engine.getString("CancelButtonText"), L"");
    EXPECT_EQ(engine.getString("UninstallButtonText"), L"");
    EXPECT_EQ(engine.getString("CancelButtonText"), L"");
    EXPECT_EQ(localization_test::takeLoggedErrors(), std::vector<std::string>{notInitializedError});
}

// The texts loaded first must not be served after a later load fails. Both lookups give empty
// text, and the uninitialized state is again logged just once.
TEST_F(LocalizationEngineTest, FailedInitializeAfterSuccessLeavesTheEngineUninitialized) {
    ASSERT_TRUE(engine.initialize(tableOf(smallTable), languageOf("English")));
    EXPECT_FALSE(engine.initialize(tableOf(std::nullopt), languageOf("English")));
    EXPECT_EQ(engine.getString("CancelButtonText"), L"");
    EXPECT_EQ(engine.getString("CancelButtonText"), L"");
    EXPECT_EQ(localization_test::takeLoggedErrors(), std::vector<std::string>{notInitializedError});
}

// Loading doesn't clear the earlier texts: A is missing from the second table and keeps its value,
// while B is in both and takes the later one.
TEST_F(LocalizationEngineTest, LaterInitializeAddsAndOverwritesTexts) {
    ASSERT_TRUE(engine.initialize(tableOf("{\"English\": {\"A\": \"first\", \"B\": \"first\"}}"), languageOf("English")));
    ASSERT_TRUE(engine.initialize(tableOf("{\"English\": {\"B\": \"second\"}}"), languageOf("English")));
    EXPECT_EQ(engine.getString("A"), L"first");
    EXPECT_EQ(engine.getString("B"), L"second");
}

// The table is read first and the language source is called only once there is text to load. A
// source that logs an unknown id therefore adds no message when the table is missing.
TEST_F(LocalizationEngineTest, UserLanguageIsNotAskedForWhenTheTableIsMissing) {
    bool asked = false;
    EXPECT_FALSE(engine.initialize(tableOf(std::nullopt), [&asked] {
        asked = true;
        return std::string("English");
    }));
    EXPECT_FALSE(asked);
}

TEST(AppName, ComesFromTheProgramsStringResource) {
    // Called without an engine, so the name is available before any table has been loaded. It is
    // the name that the other tests expect in place of {APP_NAME}.
    EXPECT_EQ(LocalizationEngine::getAppName(), L"Talvo");
}

}  // namespace
