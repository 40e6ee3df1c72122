#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "tests/AsyncQueue/Event.h"
#include "tests/logging/HoldingSink.h"
#include "tests/support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using ember::RootLoggerLevel;
using testing_support::CapturingLogger;
using testing_support::HoldingSink;
using testing_support::Event;

// A real queue behind an interface whose "doLog" queuing a test can disturb.
class DisturbedQueue : public IAsyncQueue {
public:
    enum class Disturbance { none, throwOnce, dropOnce, blockOnce };

    explicit DisturbedQueue(Disturbance disturbance) : disturbance_(disturbance) {}

    void enqueue(const std::string& name, TaskFunction&& task, int position, int groupId) override {
        if (name == "doLog" && !disturbed_.exchange(true)) {
            switch (disturbance_) {
                case Disturbance::throwOnce:
                    throw std::runtime_error("queue refuses");
                case Disturbance::dropOnce: {
                    // What a stopping queue does: the task is destroyed without being run.
                    TaskFunction dropped = std::move(task);
                    return;
                }
                case Disturbance::blockOnce:
                    entered.set();
                    release.wait(std::chrono::seconds(10));
                    break;
                case Disturbance::none:
                    break;
            }
        }
        real_.enqueue(name, std::move(task), position, groupId);
    }
    void cancelTasks(int groupId) override { real_.cancelTasks(groupId); }
    void clear() override { real_.clear(); }
    bool hasPendingTasks() override { return real_.hasPendingTasks(); }
    bool suspendProcessingWhenFinished(std::function<void()> callback) override {
        return real_.suspendProcessingWhenFinished(std::move(callback));
    }
    void resumeProcessing() override { real_.resumeProcessing(); }
    std::size_t pendingTaskCount() override { return real_.pendingTaskCount(); }
    void stop() override { real_.stop(); }
    std::thread::id getThreadId() override { return real_.getThreadId(); }
    bool isQueueThread() override { return real_.isQueueThread(); }
    bool isStopped() override { return real_.isStopped(); }
    std::string getCurrentTaskName() override { return real_.getCurrentTaskName(); }

    Event entered;
    Event release;

private:
    Disturbance disturbance_;
    std::atomic<bool> disturbed_{false};
    AsyncQueue real_{"DisturbedRootLogger", false};
};

void write(ember::RootLogger& logger, const std::string& message) {
    logger.log(message, RootLoggerLevel::Info, 7, "Fault.cpp", "Fault::write", "");
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct LostTaskCase {
    const char* description;
    DisturbedQueue::Disturbance disturbance;
};

class LostLogTaskTest : public testing::TestWithParam<LostTaskCase> {};

TEST_P(LostLogTaskTest, LaterRecordsAreStillWritten) {
    auto queue = std::make_shared<DisturbedQueue>(GetParam().disturbance);
    ember::RootLogger logger(queue);
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    write(logger, "lost with its task");
    write(logger, "written later");
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));
    EXPECT_TRUE(contains(sink->lines(), ":written later"));
}

INSTANTIATE_TEST_SUITE_P(Disturbances, LostLogTaskTest,
                         testing::Values(LostTaskCase{"queue throws", DisturbedQueue::Disturbance::throwOnce},
                                         LostTaskCase{"queue drops", DisturbedQueue::Disturbance::dropOnce}),
                         [](const testing::TestParamInfo<LostTaskCase>& info) {
                             return std::string(info.param.disturbance == DisturbedQueue::Disturbance::throwOnce
                                                    ? "Throwing"
                                                    : "Dropping");
                         });

TEST(RootLoggerFaultTest, DrainNeverOvertakesARecordWhoseTaskIsStillBeingQueued) {
    auto queue = std::make_shared<DisturbedQueue>(DisturbedQueue::Disturbance::blockOnce);
    ember::RootLogger logger(queue);
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));

    std::thread first([&] { write(logger, "first"); });
    ASSERT_TRUE(queue->entered.wait());
    bool drainSawSecond = false;
    Event secondDone;
    std::thread second([&] {
        write(logger, "second");
        logger.drain(std::chrono::seconds(20), [&] { drainSawSecond = contains(sink->lines(), ":second"); });
        secondDone.set();
    });
    // A logger that lets the second record past the unfinished queuing drains at once.
    secondDone.wait(std::chrono::seconds(1));
    queue->release.set();
    first.join();
    second.join();
    EXPECT_TRUE(drainSawSecond);
}

// Throws for the records that carry "bad" and keeps the others.
class PickySink : public CapturingLogger {
public:
    void log(const std::string& line, const ember::LogComponents& record) override {
        if (line.find("bad") != std::string::npos) {
            throw std::runtime_error("sink refuses");
        }
        CapturingLogger::log(line, record);
    }
};

TEST(RootLoggerFaultTest, ThrowingSinkCostsOnlyThatRecord) {
    auto queue = std::make_shared<AsyncQueue>("PickyRootLogger", false);
    ember::RootLogger logger(queue);
    auto sink = std::make_shared<PickySink>();
    logger.registerLogger(sink);
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));

    // All three records wait together behind a held logging thread.
    Event release;
    queue->enqueue("hold", [&release] { release.wait(); }, IAsyncQueue::kBack, 0);
    write(logger, "one");
    write(logger, "bad");
    write(logger, "three");
    release.set();
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));
    const std::vector<std::string> lines = sink->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(contains(lines, ":one"));
    EXPECT_TRUE(contains(lines, ":three"));
}

TEST(RootLoggerFaultTest, RecordsWaitingForAHoldingSinkAreBoundedAndTheLossIsLogged) {
    constexpr int kArriving = 200000;
    ember::RootLogger logger(std::make_shared<AsyncQueue>("StuckRootLogger", false));
    auto sink = std::make_shared<HoldingSink>();
    logger.registerLogger(sink);
    write(logger, "holds the sink");
    ASSERT_TRUE(sink->entered.wait());
    for (int i = 0; i < kArriving; ++i) {
        write(logger, "waiting " + std::to_string(i));
    }
    sink->release.set();
    ASSERT_TRUE(logger.drain(std::chrono::seconds(60)));

    const std::vector<std::string> lines = sink->lines();
    // The held record, in writing meanwhile, counts against the limit.
    const std::size_t kept = ember::RootLogger::kMaxWaitingRecords - 1;
    ASSERT_EQ(lines.size(), 1 + kept + 1);
    EXPECT_NE(lines[kept].find(":waiting " + std::to_string(kept - 1)), std::string::npos);
    EXPECT_NE(lines.back().find("<Warn>"), std::string::npos);
    EXPECT_NE(lines.back().find(":Dropped " + std::to_string(kArriving - kept) +
                                " log records because too many were waiting to be written"),
              std::string::npos)
        << lines.back();
}

}  // namespace

namespace {

// Holds the logging thread on the first line, then only counts lines and keeps the last one,
// so that large records cost the test no memory of their own.
class CountingHoldingSink : public ember::ILogger {
public:
    void log(const std::string& line, const ember::LogComponents&) override {
        if (!stuck_.exchange(true)) {
            entered.set();
            release.wait(std::chrono::minutes(2));
        }
        ++lineCount;
        lastLine = line;
    }
    Event entered;
    Event release;
    std::size_t lineCount = 0;
    std::string lastLine;

private:
    std::atomic<bool> stuck_{false};
};

TEST(RootLoggerFaultTest, LargeRecordsWaitingForAHoldingSinkAreBoundedByTheirSize) {
    constexpr int kArriving = 20000;
    constexpr std::size_t kMessageBytes = 10 * 1024;
    ember::RootLogger logger(std::make_shared<AsyncQueue>("LargeRootLogger", false));
    auto sink = std::make_shared<CountingHoldingSink>();
    logger.registerLogger(sink);
    write(logger, "holds the sink");
    ASSERT_TRUE(sink->entered.wait());
    for (int i = 0; i < kArriving; ++i) {
        std::string message = "large " + std::to_string(i) + " ";
        message.resize(kMessageBytes, 'x');
        write(logger, message);
    }
    sink->release.set();
    ASSERT_TRUE(logger.drain(std::chrono::seconds(120)));

    const std::size_t kept = sink->lineCount - 2;  // less the held record and the notice
    EXPECT_LE(kept * kMessageBytes, ember::RootLogger::kMaxWaitingBytes);
    EXPECT_GT(kept, 0u);
    EXPECT_NE(sink->lastLine.find(":Dropped " + std::to_string(kArriving - kept) +
                                  " log records because too many were waiting to be written"),
              std::string::npos);
}

TEST(RootLoggerFaultTest, RecordsOfTheBatchBeingWrittenCountAgainstTheLimit) {
    constexpr int kInWriting = 1000;
    auto queue = std::make_shared<AsyncQueue>("InWritingRootLogger", false);
    ember::RootLogger logger(queue);
    auto sink = std::make_shared<CountingHoldingSink>();
    logger.registerLogger(sink);
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));

    // One batch of records, and the sink stuck on its first.
    Event release;
    queue->enqueue("hold", [&release] { release.wait(); }, IAsyncQueue::kBack, 0);
    for (int i = 0; i < kInWriting; ++i) {
        write(logger, "in writing " + std::to_string(i));
    }
    release.set();
    ASSERT_TRUE(sink->entered.wait());
    for (std::size_t i = 0; i < ember::RootLogger::kMaxWaitingRecords; ++i) {
        write(logger, "waiting " + std::to_string(i));
    }
    sink->release.set();
    ASSERT_TRUE(logger.drain(std::chrono::seconds(60)));

    EXPECT_EQ(sink->lineCount, ember::RootLogger::kMaxWaitingRecords + 1);
    EXPECT_NE(sink->lastLine.find(":Dropped " + std::to_string(kInWriting) +
                                  " log records because too many were waiting to be written"),
              std::string::npos)
        << sink->lastLine;
}

}  // namespace
