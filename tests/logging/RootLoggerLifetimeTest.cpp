#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "tests/AsyncQueue/Event.h"
#include "tests/logging/HoldingSink.h"
#include "tests/support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using ember::RootLoggerLevel;
using testing_support::CapturingLogger;
using testing_support::HoldingSink;
using testing_support::Event;

void write(ember::RootLogger& logger, const std::string& message) {
    logger.log(message, RootLoggerLevel::Info, 7, "Lifetime.cpp", "Lifetime::write", "");
}

struct QueueOwnerCase {
    const char* name;
    bool queueSharedWithTheTest;
};

class RootLoggerDestructionTest : public testing::TestWithParam<QueueOwnerCase> {};

// Records still waiting when the logger goes are written before it is gone, and nothing of
// the logger is used afterwards.
TEST_P(RootLoggerDestructionTest, WritesEveryWaitingRecordBeforeItIsGone) {
    std::shared_ptr<IAsyncQueue> queue;
    if (GetParam().queueSharedWithTheTest) {
        queue = std::make_shared<AsyncQueue>("SharedRootLogger", false);
    }
    auto sink = std::make_shared<HoldingSink>();
    auto logger = std::make_unique<ember::RootLogger>(queue);
    logger->registerLogger(sink);
    write(*logger, "holds the sink");
    ASSERT_TRUE(sink->entered.wait());
    for (int i = 0; i < 100; ++i) {
        write(*logger, "waiting " + std::to_string(i));
    }
    std::thread releaser([&sink] {
        Sleep(200);
        sink->release.set();
    });
    logger.reset();
    const std::size_t linesWhenGone = sink->lines().size();
    releaser.join();
    EXPECT_EQ(linesWhenGone, 101u);
}

INSTANTIATE_TEST_SUITE_P(Owners, RootLoggerDestructionTest,
                         testing::Values(QueueOwnerCase{"OwnQueue", false}, QueueOwnerCase{"SharedQueue", true}),
                         [](const testing::TestParamInfo<QueueOwnerCase>& info) { return std::string(info.param.name); });

// Notes the thread each line arrives on.
class ThreadNotingSink : public ember::ILogger {
public:
    void log(const std::string& line, const ember::LogComponents&) override {
        lines.push_back(line);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};

TEST(RootLoggerThreadTest, ReadyMadeRecordReachesTheSinksOnTheLoggingThreadOnly) {
    ember::RootLogger logger(std::make_shared<AsyncQueue>("ReadyMadeRootLogger", false));
    auto sink = std::make_shared<ThreadNotingSink>();
    logger.registerLogger(sink);
    std::thread::id loggingThread;
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20), [&] { loggingThread = std::this_thread::get_id(); }));

    const ember::LogComponents record =
        logger.makeComponents("ready made", RootLoggerLevel::Warn, 3, "Ready.cpp", "Ready::write", "");
    logger.writeRecord(record, RootLoggerLevel::Warn);
    std::size_t linesSeenRightAway = 0;
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20), [&] { linesSeenRightAway = sink->lines.size(); }));
    ASSERT_EQ(linesSeenRightAway, 1u);
    EXPECT_NE(sink->lines[0].find(":ready made"), std::string::npos);
    EXPECT_EQ(sink->threads[0], loggingThread);
}

TEST(RootLoggerThreadTest, LogFolderSetFromSeveralThreadsAtOnceIsOneOfTheValues) {
    ember::RootLogger logger(std::make_shared<AsyncQueue>("FolderRootLogger", false));
    const std::string first(200, 'a');
    const std::string second(300, 'b');
    std::vector<std::thread> setters;
    for (const std::string* folder : {&first, &second, &first, &second}) {
        setters.emplace_back([&logger, folder] {
            for (int i = 0; i < 20000; ++i) {
                logger.setLogFolder(*folder);
            }
        });
    }
    for (std::thread& setter : setters) {
        setter.join();
    }
    const std::string folder = logger.logFolderPath();
    EXPECT_TRUE(folder == first || folder == second);
}

}  // namespace
