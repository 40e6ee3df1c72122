/*
 * Checks how uninstaller arguments become ProgramOptions, which code endRun gives back, and that
 * the help text names the options and exit codes. The parsing cases are rows of a table: one
 * parameterised test hands each row's arguments to parseProgramOptions and compares four resulting
 * fields with the row. The other two tests need no table and call their functions directly.
 */
#include "common/StringUtils.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/run/ProgramOptions.h"
#include "uninstaller/start/OptionsHelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using uninstaller::parseProgramOptions;
using uninstaller::ProgramOptions;

struct OptionsCase {
    const char* name;
    std::vector<std::wstring> arguments;
    bool quiet;
    bool showHelp;
    // Compared as a whole vector, so order, spelling and duplicates all count.
    std::vector<std::wstring> ignored;
    // Last and defaulted, so a row that leaves it out expects false.
    bool allUsers = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionsCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const OptionsCase& optionsCase, std::ostream* stream) { *stream << optionsCase.name; }

class ProgramOptionsParsing : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ProgramOptionsParsing, RecognisesOnlyTheKnownOptionsAndKeepsTheRest) {
    const OptionsCase& testCase = GetParam();
    const ProgramOptions options = parseProgramOptions(testCase.arguments);
    EXPECT_EQ(options.quiet, testCase.quiet);
    EXPECT_EQ(options.showHelp, testCase.showHelp);
    EXPECT_EQ(options.ignoredArguments, testCase.ignored);
    EXPECT_EQ(options.allUsers, testCase.allUsers);
}

// A recognised option need not set a flag: /norestart leaves both flags false and is still absent
// from the ignored list. In the row of eight mixed arguments only /quiet is recognised, so quiet
// becomes true and the other seven come back in their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramOptionsParsing,
    ::testing::Values(
        OptionsCase{"none", {}, false, false, {}},
        OptionsCase{"quiet with a slash", {L"/quiet"}, true, false, {}},
        OptionsCase{"quiet with a dash in capitals", {L"-QUIET"}, true, false, {}},
        OptionsCase{"S alias", {L"/S"}, true, false, {}},
        OptionsCase{"s alias in lower case", {L"-s"}, true, false, {}},
        OptionsCase{"silent alias, mixed case", {L"/SiLeNt"}, true, false, {}},
        OptionsCase{"question mark", {L"/?"}, false, true, {}},
        OptionsCase{"help with a dash", {L"-Help"}, false, true, {}},
        OptionsCase{"both", {L"/quiet", L"/?"}, true, true, {}},
        OptionsCase{"unknown options are kept in order",
                    {L"/restart", L"/quiet", L"---quiet", L"quiet", L"/", L"-", L"/quiet=1", L"two words"},
                    true,
                    false,
                    {L"/restart", L"---quiet", L"quiet", L"/", L"-", L"/quiet=1", L"two words"}},
        OptionsCase{"msiexec's qn", {L"/qn"}, true, false, {}},
        OptionsCase{"msiexec's q in capitals", {L"-Q"}, true, false, {}},
        OptionsCase{"verysilent", {L"/VERYSILENT"}, true, false, {}},
        OptionsCase{"double-dash quiet", {L"--quiet"}, true, false, {}},
        OptionsCase{"norestart is taken without a word", {L"/norestart", L"-NoRestart"}, false, false, {}},
        OptionsCase{"quiet with norestart and help", {L"/qn", L"/norestart", L"/?"}, true, true, {}},
        OptionsCase{"near misses stay unknown", {L"/qb", L"/quiet2", L"--qn-", L"/norestarts"}, false, false,
                    {L"/qb", L"/quiet2", L"--qn-", L"/norestarts"}},
        OptionsCase{"no prefix is no option", {L"S", L"?"}, false, false, {L"S", L"?"}},
        OptionsCase{"allusers implies quiet", {L"/AllUsers"}, true, false, {}, true},
        OptionsCase{"allusers with a dash and help", {L"-allusers", L"/?"}, true, true, {}, true},
        OptionsCase{"allusers near misses stay unknown", {L"/alluser", L"allusers", L"/all"}, false, false,
                    {L"/alluser", L"allusers", L"/all"}}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) {
            // Test names may hold only letters, digits and underscores, so "msiexec's qn" becomes
            // "msiexec_s_qn". Names that differ only in punctuation would collide, and names must
            // be unique within the suite. The cast matters because isalnum is undefined for
            // negative char values.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(ExitCodes, AQuietRunEndsWithItsCodeAndAnInteractiveOneWithZero) {
    ProgramOptions quiet;
    quiet.quiet = true;
    const ProgramOptions interactive;
    // 4242 is not among the codes the help test looks for; it shows that a quiet run passes on
    // whatever number it gets.
    for (int code : {0, 5, 1603, 1604, 1605, 1612, 1618, 1638, 1639, 4242}) {
        EXPECT_EQ(uninstaller::endRun(quiet, code), code);
        EXPECT_EQ(uninstaller::endRun(interactive, code), 0);
    }
}

TEST(OptionsHelp, NamesEveryOptionAndEveryExitCode) {
    const std::string text = toNarrow(uninstaller::optionsHelpText());
    // The comma in "/q," keeps that entry from being satisfied by /quiet or /qn, and the tabs tie
    // each exit code to its own description.
    for (const char* expected :
         {"/quiet", "/S", "/silent", "/qn", "/q,", "/verysilent", "--quiet", "/norestart", "/?", "/help",
          "0\tremoved", "1605\tnothing installed\n", "1612\tinstalled, but this copy is not run from an install",
          "1618\tanother uninstall is running", "1603\tthe uninstall ran but left",
          "1638\tan MSI installation is present", "1639\tthe options were listed", "/allusers",
          "5\t/allusers needs an elevated administrator or SYSTEM",
          "1604\tnot installed for this user but for other"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

}  // namespace
