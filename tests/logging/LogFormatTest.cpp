#include "logging/LogFormat.h"

#include <gtest/gtest.h>

namespace {

struct LevelNameCase {
    std::int32_t level;
    const char* name;
};

class LevelNameTest : public testing::TestWithParam<LevelNameCase> {};

TEST_P(LevelNameTest, NamesEachLevelAndCallsAnythingElseUnknown) {
    EXPECT_STREQ(ember::levelName(GetParam().level), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelNameTest,
                         testing::Values(LevelNameCase{0, "Unknown"}, LevelNameCase{1, "Trace"},
                                         LevelNameCase{2, "Debug"}, LevelNameCase{3, "Info"},
                                         LevelNameCase{4, "Warn"}, LevelNameCase{5, "Error"},
                                         LevelNameCase{6, "Private"}, LevelNameCase{7, "Test"},
                                         LevelNameCase{8, "Unknown"}, LevelNameCase{-1, "Unknown"},
                                         LevelNameCase{1000, "Unknown"}));

struct SourceFileCase {
    const char* path;
    const char* reduced;
};

class SourceFileTest : public testing::TestWithParam<SourceFileCase> {};

TEST_P(SourceFileTest, KeepsTheTextAfterTheLastSlashOrBackslash) {
    EXPECT_EQ(ember::reduceSourceFile(GetParam().path), GetParam().reduced);
}

INSTANTIATE_TEST_SUITE_P(Paths, SourceFileTest,
                         testing::Values(SourceFileCase{"C:\\src\\app/Main", "Main"}, SourceFileCase{"Main", "Main"},
                                         SourceFileCase{"a/b\\c.cpp", "c.cpp"},
                                         SourceFileCase{"uninstaller/Flow.cpp", "Flow.cpp"},
                                         SourceFileCase{"folder/", ""}, SourceFileCase{"", ""}));

ember::LogComponents exampleRecord() {
    ember::LogComponents record;
    record.timestamp = "2024-03-05T14:07:09.123Z";
    record.levelName = "Error";
    record.threadId = "0x2a1c";
    record.processId = "4312";
    record.sourceFile = "Example";
    record.functionName = "Example::run";
    record.messageText = "Not installed";
    record.sourceLine = 184;
    return record;
}

struct LineCase {
    const char* description;
    std::function<void(ember::LogComponents&)> change;
    std::string expectedLine;
};

class LogLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LogLineTest, JoinsTheFieldsInTheFixedLayout) {
    ember::LogComponents record = exampleRecord();
    GetParam().change(record);
    EXPECT_EQ(ember::formatLogLine(record), GetParam().expectedLine) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LogLineTest,
    testing::Values(
        LineCase{"plain record", [](ember::LogComponents&) {},
                 "2024-03-05T14:07:09.123Z <Error> [4312:0x2a1c][]Example:184 Example::run::Not installed"},
        LineCase{"empty message", [](ember::LogComponents& r) { r.messageText.clear(); },
                 "2024-03-05T14:07:09.123Z <Error> [4312:0x2a1c][]Example:184 Example::run::"},
        LineCase{"tag and hint", [](ember::LogComponents& r) { r.logTag = "Tag"; r.inputHint = "url"; },
                 "2024-03-05T14:07:09.123Z <Error> [4312:0x2a1c][url]Example:184 Example::run:Tag:Not installed"},
        LineCase{"life-cycle tag is written empty", [](ember::LogComponents& r) { r.logTag = "AppLifeCycle #"; },
                 "2024-03-05T14:07:09.123Z <Error> [4312:0x2a1c][]Example:184 Example::run::Not installed"},
        LineCase{"line feeds kept", [](ember::LogComponents& r) { r.messageText = "one\ntwo"; },
                 "2024-03-05T14:07:09.123Z <Error> [4312:0x2a1c][]Example:184 Example::run::one\ntwo"},
        LineCase{"line feeds of TME become blanks",
                 [](ember::LogComponents& r) {
                     r.sourceFile = "TME";
                     r.messageText = "one\ntwo\n";
                 },
                 "2024-03-05T14:07:09.123Z <Error> [4312:0x2a1c][]TME:184 Example::run::one two "},
        LineCase{"negative line", [](ember::LogComponents& r) { r.sourceLine = -3; },
                 "2024-03-05T14:07:09.123Z <Error> [4312:0x2a1c][]Example:-3 Example::run::Not installed"}));

TEST(TimestampTest, IsUtcWithMillisecondsRoundedDown) {
    using namespace std::chrono;
    const system_clock::time_point time = sys_days{year{2024} / 3 / 5} + hours{14} + minutes{7} + seconds{9} +
                                          milliseconds{123} + microseconds{999};
    EXPECT_EQ(ember::formatTimestamp(time), "2024-03-05T14:07:09.123Z");
    EXPECT_EQ(ember::formatTimestamp(sys_days{year{1999} / 12 / 31} + hours{23} + minutes{59} + seconds{59}),
              "1999-12-31T23:59:59.000Z");
}

}  // namespace
