#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "AsyncQueue/ThreadIds.h"
#include "logging/LogFormat.h"
#include "tests/support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <thread>

namespace {

using ember::RootLoggerLevel;
using testing_support::CapturingLogger;

// A root logger of the test's own, on its own queue, so tests never share sinks or settings.
class RootLoggerTest : public testing::Test {
protected:
    void TearDown() override { settle(); }

    void settle() { ASSERT_TRUE(logger.drain(std::chrono::seconds(20))); }

    void write(const std::string& message, std::int32_t level = RootLoggerLevel::Error) {
        logger.log(message, static_cast<RootLoggerLevel::Level>(level), 184, "C:\\src\\app/Example", "Example::run",
                   "");
    }

    ember::RootLogger logger{std::make_shared<AsyncQueue>("TestRootLogger", false)};
};

struct GateCase {
    std::int32_t level;
    bool written;
};

class RootLoggerGateTest : public RootLoggerTest, public testing::WithParamInterface<GateCase> {};

TEST_P(RootLoggerGateTest, WritesOnlyTheLevelsThisProgramWants) {
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    const auto level = static_cast<RootLoggerLevel::Level>(GetParam().level);
    EXPECT_EQ(logger.isEnabled(level), GetParam().written);
    write("gate", GetParam().level);
    settle();
    ASSERT_EQ(sink->lines().size(), GetParam().written ? 1u : 0u);
    if (GetParam().written) {
        EXPECT_EQ(sink->records()[0].levelName, ember::levelName(GetParam().level));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RootLoggerGateTest,
                         testing::Values(GateCase{RootLoggerLevel::Unknown, false}, GateCase{RootLoggerLevel::Trace, false},
                                         GateCase{RootLoggerLevel::Debug, true}, GateCase{RootLoggerLevel::Info, true},
                                         GateCase{RootLoggerLevel::Warn, true}, GateCase{RootLoggerLevel::Error, true},
                                         GateCase{RootLoggerLevel::Private, false}, GateCase{RootLoggerLevel::Test, true},
                                         GateCase{9, true}, GateCase{-2, false}));

TEST_F(RootLoggerTest, LevelOutsideTheTableIsWrittenAsUnknown) {
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    write("odd level", 12);
    settle();
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_NE(sink->lines()[0].find(" <Unknown> "), std::string::npos);
}

TEST_F(RootLoggerTest, LineCarriesTimeProcessThreadAndTheReducedSourceFile) {
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    std::string writerThread;
    std::thread writer([&] {
        writerThread = ember::getCurrentThreadIdText();
        write("Not installed");
    });
    writer.join();
    settle();
    ASSERT_EQ(sink->lines().size(), 1u);
    const std::regex layout(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z <Error> \[)" +
                            std::to_string(GetCurrentProcessId()) + ":" + writerThread +
                            R"(\]\[\]Example:184 Example::run::Not installed)");
    EXPECT_TRUE(std::regex_match(sink->lines()[0], layout)) << sink->lines()[0];
}

TEST_F(RootLoggerTest, EmptyMessageEndsWithTheFunctionAndTwoColons) {
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    write("");
    settle();
    ASSERT_EQ(sink->lines().size(), 1u);
    const std::string ending = "Example:184 Example::run::";
    EXPECT_EQ(sink->lines()[0].substr(sink->lines()[0].size() - ending.size()), ending);
}

TEST_F(RootLoggerTest, SinkRegisteredTwiceGetsEachRecordOnce) {
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    logger.registerLogger(sink);
    write("first");
    write("second");
    settle();
    EXPECT_EQ(sink->lines().size(), 2u);
}

TEST_F(RootLoggerTest, RecordsBeforeAnyRegistrationAreNotWrittenLater) {
    write("too early");
    settle();
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    write("in time");
    settle();
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_NE(sink->lines()[0].find("in time"), std::string::npos);
}

TEST_F(RootLoggerTest, RecordWrittenRightAfterRegistrationReachesTheSink) {
    // Even while the queue is still busy with earlier work, the registration is queued first.
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    write("right after");
    settle();
    ASSERT_EQ(sink->lines().size(), 1u);
}

TEST_F(RootLoggerTest, EverySinkGetsTheSameLineInRegistrationOrder) {
    std::vector<std::string> order;
    class OrderSink : public ember::ILogger {
    public:
        OrderSink(std::vector<std::string>& order, std::string name) : order_(order), name_(std::move(name)) {}
        void log(const std::string&, const ember::LogComponents&) override { order_.push_back(name_); }

    private:
        std::vector<std::string>& order_;
        std::string name_;
    };
    logger.registerLogger(std::make_shared<OrderSink>(order, "first"));
    logger.registerLogger(std::make_shared<OrderSink>(order, "second"));
    logger.registerLogger(nullptr);
    write("one");
    settle();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RootLoggerTest, DrainRunsItsStepOnTheLoggingThreadAfterEarlierRecords) {
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    for (int i = 0; i < 100; ++i) {
        write("record " + std::to_string(i));
    }
    std::size_t seenByDrainStep = 0;
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20), [&] { seenByDrainStep = sink->lines().size(); }));
    EXPECT_EQ(seenByDrainStep, 100u);
}

}  // namespace
