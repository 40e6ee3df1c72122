// The string table as the built program carries it, read by the engine.

#include "common/StringUtils.h"
#include "localization/LocalizationEngine.h"
#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

// The texts as shown, with the app name already filled in. The tests below also use the keys
// alone, as the list of texts that must exist in other languages.
const std::vector<std::pair<std::string, std::wstring>> usedEnglishTexts = {
    {"UninstallConfirmTitle", L"Talvo"},
    {"UninstallConfirmLabel", L"Uninstall Talvo"},
    {"UninstallConfirmContent", L"Do you want to uninstall Talvo?"},
    {"UninstallConfirmContentMSI",
     L"To uninstall Talvo, open the Windows Control Panel, select Talvo, and then select Uninstall."},
    {"UninstallButtonText", L"Uninstall"},
    {"OpenControlPanelButtonText", L"Open control panel"},
    {"CancelButtonText", L"Cancel"},
    {"UninstallTitle", L"Talvo uninstaller"},
    {"UninstallingText", L"Uninstalling Talvo..."},
    {"UninstallFinishText", L"Talvo uninstalled"},
    {"UninstallFinishButton", L"Done"},
    {"ProgressInitialAnnouncement", L"Press space bar to get current progress."},
    {"ControlTypeButton", L"Button"},
    {"ButtonAccDescription", L"To activate press spacebar"},
    {"AppNameText", L"Talvo installer"},
    {"UninstallIncompleteText", L"Talvo couldn't be fully uninstalled"},
    {"UninstallIncompleteDetails", L"Close Talvo and any program that uses its files, and then try again."},
    {"TryAgainButtonText", L"Try again"},
    {"CloseButtonText", L"Close"},
};

// Builds an expected text from the raw table without using the engine. The braces are escaped
// because a regular expression would read them as a repeat count, and each occurrence is replaced.
std::wstring withAppName(const std::string& text) {
    return toWide(std::regex_replace(text, std::regex("\\{APP_NAME\\}"), "Talvo"));
}

class BuiltProgramTable : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops errors left by earlier tests, since the tests compare the complete list of logged
        // errors.
        localization_test::takeLoggedErrors();
        tableText = localization_test::builtProgramTableText();
        // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
        // table.
        ASSERT_FALSE(tableText.empty());
    }

    bool initializeFor(LocalizationEngine& engine, const std::string& language) const {
        // A lambda can't capture a member by value, only the this pointer; the local copy gives
        // the reader a text of its own.
        const std::string text = tableText;
        return engine.initialize([text] { return std::optional<std::string>(text); },
                                 [language] { return language; });
    }

    std::string tableText;
};

TEST_F(BuiltProgramTable, IsTheSourceTableUnchanged) {
    // Compares the whole text, so even a change in white space or line ends fails.
    EXPECT_EQ(tableText, localization_test::sourceTableText());
}

TEST_F(BuiltProgramTable, GivesTheUsedEnglishTexts) {
    LocalizationEngine engine;
    ASSERT_TRUE(initializeFor(engine, "English"));
    for (const auto& [key, text] : usedEnglishTexts) {
        EXPECT_EQ(engine.getString(key), text) << key;
    }
    // Checked after the lookups, so it covers both loading and each key asked for.
    EXPECT_TRUE(localization_test::takeLoggedErrors().empty());
}

TEST_F(BuiltProgramTable, GivesTheUsedGermanTexts) {
    const nlohmann::json german = nlohmann::json::parse(tableText).at("German");
    LocalizationEngine engine;
    ASSERT_TRUE(initializeFor(engine, "German"));
    for (const auto& [key, englishText] : usedEnglishTexts) {
        const std::wstring text = engine.getString(key);
        // The expected text comes from the German part of the table itself. A key missing there
        // makes at() throw, which fails the test even if the engine would show the English text.
        EXPECT_EQ(text, withAppName(german.at(key).get<std::string>())) << key;
        // This text is just the app name and is the same in both languages. The others must differ
        // from English, which catches entries that were copied but not translated.
        if (key != "UninstallConfirmTitle") {
            EXPECT_NE(text, englishText) << key;
        }
    }
    EXPECT_TRUE(localization_test::takeLoggedErrors().empty());
}

// By name, Danish sorts before English and German after it. A German user therefore gets a text
// for this key, while a Danish user gets an empty one and an error is logged.
TEST_F(BuiltProgramTable, LinkTypeFallsBackToEnglishOnlyForLanguagesAfterIt) {
    LocalizationEngine german;
    ASSERT_TRUE(initializeFor(german, "German"));
    EXPECT_EQ(german.getString("ControlTypeLink"), L"Link");

    LocalizationEngine danish;
    ASSERT_TRUE(initializeFor(danish, "Danish"));
    EXPECT_EQ(danish.getString("ControlTypeLink"), L"");
    // The log was not emptied after the German lookup, so a single entry here also shows that the
    // German lookup logged nothing.
    EXPECT_EQ(localization_test::takeLoggedErrors(),
              std::vector<std::string>{"Translation key is not defined in json localization file, returning empty string!"});
}

TEST_F(BuiltProgramTable, EveryLanguageOfTheUserLanguageTableLoadsAllUsedTexts) {
    for (const std::string language :
         {"Arabic", "Bulgarian", "Catalan", "Chinese", "Chinese (Taiwan)", "Croatian", "Czech", "Danish", "Dutch",
          "English", "English (United Kingdom)", "French", "French (Canadian)", "German", "Hebrew", "Hungarian",
          "Indonesian", "Italian", "Japanese", "Korean", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian",
          "Serbian", "Slovenian", "Spanish", "Spanish Latin America", "Swedish", "Turkish", "Welsh", "Ukrainian"}) {
        // A new engine for each language: a second initialize on the same engine keeps the earlier
        // texts, which would hide a text this language lacks.
        LocalizationEngine engine;
        ASSERT_TRUE(initializeFor(engine, language)) << language;
        for (const auto& [key, englishText] : usedEnglishTexts) {
            EXPECT_FALSE(engine.getString(key).empty()) << language << "/" << key;
        }
    }
    EXPECT_TRUE(localization_test::takeLoggedErrors().empty());
}

// The program's own path: its RT_HTML resource and the UI language Wine reports.
TEST(ProgramResource, InitializeLoadsTheUsersTexts) {
    LocalizationEngine& engine = LocalizationEngine::instance();
    ASSERT_TRUE(engine.initialize());
    const nlohmann::json table = nlohmann::json::parse(localization_test::sourceTableText());
    const std::string language = engine.getLoadedLanguageName();
    // Expects the first, most specific name to be the one loaded. The test therefore needs a UI
    // language that has its own entry in the table; falling back to a base language fails here.
    EXPECT_EQ(language, LocalizationEngine::tableLanguagesFor(engine.getUserLanguageName()).at(0));
    EXPECT_EQ(engine.getString("CancelButtonText"),
              withAppName(table.at(language).at("CancelButtonText").get<std::string>()));
}

// Adds kernel and user time of the calling thread. Both are counted in units of 100 ns, so 10,000
// ticks make a millisecond and 25,000 ticks give 2.5.
double threadCpuMilliseconds() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        // The high half is widened before the shift, because shifting a 32-bit value by 32 bits is
        // undefined.
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

// Averages for one run, not totals.
struct Cost {
    double wallMilliseconds;
    double cpuMilliseconds;
};

// Reports how long one start-up load of the real table takes (the goal is well under 10 ms),
// next to a plain parse of the whole table measured in the same run. The thread's CPU time is
// shown too, since other processes share the machine.
TEST_F(BuiltProgramTable, ReportsInitializeTime) {
    // One load can be shorter than the step in which thread times advance, so the cost is averaged
    // over many runs.
    constexpr int runs = 50;
    const auto averageCost = [](const auto& action) {
        // The CPU time is read before the wall clock starts and again after it stops, so the CPU
        // figure also includes the two clock readings.
        const double cpuStart = threadCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        for (int run = 0; run < runs; ++run) {
            action();
        }
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return Cost{wall / runs, (threadCpuMilliseconds() - cpuStart) / runs};
    };
    const Cost plainParse = averageCost([this] {
        const nlohmann::json parsed = nlohmann::json::parse(tableText);
        // ASSERT_TRUE returns from this lambda only; a failure is recorded but the remaining runs
        // still take place.
        ASSERT_TRUE(parsed.is_object());
    });
    std::printf("plain parse of %zu bytes: %.3f ms (CPU %.3f ms)\n", tableText.size(), plainParse.wallMilliseconds,
                plainParse.cpuMilliseconds);
    // The times are printed and recorded but not compared with a limit, so a slow machine doesn't
    // fail the test.
    for (const std::string language : {"English", "German", "Welsh"}) {
        const Cost initialize = averageCost([this, &language] {
            // Created inside the timed action so that each run loads into an empty engine; its
            // construction and destruction are part of the measured time.
            LocalizationEngine engine;
            ASSERT_TRUE(initializeFor(engine, language));
        });
        std::printf("initialize for %s: %.3f ms (CPU %.3f ms), %.2f of a plain parse\n", language.c_str(),
                    initialize.wallMilliseconds, initialize.cpuMilliseconds,
                    initialize.cpuMilliseconds / plainParse.cpuMilliseconds);
        // The language is part of the property name, since a repeated name would overwrite the
        // earlier value in the test report.
        RecordProperty("initialize_cpu_ms_" + language, std::to_string(initialize.cpuMilliseconds));
    }
}

}  // namespace
