#include "logging/Log.h"

#include "AsyncQueue/ThreadDescription.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iomanip>

namespace {

using testing_support::CapturingLogger;

std::shared_ptr<CapturingLogger> sinkFor(const std::string& marker) {
    auto sink = std::make_shared<CapturingLogger>(marker);
    ember::addLogger(sink, "");
    return sink;
}

void settle() { ASSERT_TRUE(ember::drainLogQueue(std::chrono::seconds(20))); }

std::atomic<int> messagesBuilt{0};

std::string countedMessage(const char* text) {
    ++messagesBuilt;
    return text;
}

TEST(LogStatementTest, RefusedLevelsBuildNoMessage) {
    const int before = messagesBuilt;
    LOG_TRACE(countedMessage("trace"));
    LOG_PRIVATE(countedMessage("private"));
    EXPECT_EQ(messagesBuilt, before);
    LOG_DEBUG(countedMessage("debug"));
    EXPECT_EQ(messagesBuilt, before + 1);
}

TEST(LogStatementTest, StatementPassesItsStreamTextFileFunctionAndLine) {
    auto sink = sinkFor("statement-marker");
    const int line = __LINE__ + 1;
    LOG_ERROR("statement-marker " << 42 << " " << true);
    settle();
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].messageText, "statement-marker 42 1");
    EXPECT_EQ(records[0].levelName, "Error");
    EXPECT_EQ(records[0].sourceFile, "LogStatementTest.cpp");
    EXPECT_EQ(records[0].sourceLine, line);
    const std::string function = records[0].functionName;
    EXPECT_EQ(function.substr(function.size() - std::string("::TestBody").size()), "::TestBody") << function;
    EXPECT_EQ(function.find('('), std::string::npos) << function;
}

TEST(LogStatementTest, EveryWrittenLevelReachesTheSink) {
    auto sink = sinkFor("levels-marker");
    LOG_TRACE("levels-marker");
    LOG_DEBUG("levels-marker");
    LOG_INFO("levels-marker");
    LOG_WARN("levels-marker");
    LOG_ERROR("levels-marker");
    LOG_PRIVATE("levels-marker");
    LOG_TEST("levels-marker");
    settle();
    std::vector<std::string> levels;
    for (const auto& record : sink->records()) {
        levels.push_back(record.levelName);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"Debug", "Info", "Warn", "Error", "Test"}));
}

TEST(LogStatementTest, OneStatementsStreamFormattingDoesNotReachTheNext) {
    auto sink = sinkFor("format-marker");
    LOG_INFO("format-marker " << std::hex << std::showbase << std::setw(8) << std::setfill('*') << 255 << " "
                              << std::setprecision(2) << 3.14159);
    LOG_INFO("format-marker " << 255 << " " << 3.14159 << " " << std::setw(0) << "end");
    settle();
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].messageText, "format-marker ****0xff 3.1");
    EXPECT_EQ(records[1].messageText, "format-marker 255 3.14159 end");
}

std::string loggedWhileStreamed() {
    LOG_INFO("nested-marker inner " << 1);
    return "value";
}

TEST(LogStatementTest, StatementInsideAnotherStatementsMessageKeepsBothMessages) {
    auto sink = sinkFor("nested-marker");
    LOG_INFO("nested-marker outer " << loggedWhileStreamed() << " " << 2);
    settle();
    std::vector<std::string> messages;
    for (const auto& record : sink->records()) {
        messages.push_back(record.messageText);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"nested-marker inner 1", "nested-marker outer value 2"}));
}

TEST(LogStatementTest, RecordsAreFormattedOnTheRootLoggerQueueThread) {
    std::string threadName;
    ASSERT_TRUE(ember::drainLogQueue(std::chrono::seconds(20),
                                     [&threadName] { threadName = ember::getCurrentThreadDescription(); }));
    EXPECT_EQ(threadName, "AsyncQueue::RootLogger[drain]");
}

}  // namespace
