// Records staged per thread: they reach the sinks in the order the logger accepted them,
// whichever thread made them, also when that thread has ended, and a drop is always reported.

#include "logging/RootLogger.h"

#include "AsyncQueue/AsyncQueue.h"
#include "tests/AsyncQueue/Event.h"
#include "tests/logging/HoldingSink.h"
#include "tests/support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using ember::RootLoggerLevel;
using testing_support::CapturingLogger;
using testing_support::Event;
using testing_support::HoldingSink;

void write(ember::RootLogger& logger, const std::string& message) {
    logger.log(message, RootLoggerLevel::Info, 9, "Staging.cpp", "Staging::write", "");
}

std::vector<std::string> messagesOf(const CapturingLogger& sink) {
    std::vector<std::string> messages;
    for (const ember::LogComponents& record : sink.records()) {
        messages.push_back(record.messageText);
    }
    return messages;
}

TEST(RootLoggerStagingTest, RecordsOfSeveralThreadsKeepTheOrderTheyWereLoggedIn) {
    ember::RootLogger logger(std::make_shared<AsyncQueue>("OrderRootLogger", false));
    auto sink = std::make_shared<CapturingLogger>();
    logger.registerLogger(sink);
    // Taking turns, each after the other has logged: one batch is likely to hold them all.
    Event otherLogged;
    Event mainLoggedAgain;
    write(logger, "main 1");
    std::thread other([&] {
        write(logger, "other 1");
        otherLogged.set();
        ASSERT_TRUE(mainLoggedAgain.wait());
        write(logger, "other 2");
    });
    ASSERT_TRUE(otherLogged.wait());
    write(logger, "main 2");
    mainLoggedAgain.set();
    other.join();
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));
    EXPECT_EQ(messagesOf(*sink), (std::vector<std::string>{"main 1", "other 1", "main 2", "other 2"}));
}

TEST(RootLoggerStagingTest, RecordsOfAThreadThatHasEndedAreWritten) {
    ember::RootLogger logger(std::make_shared<AsyncQueue>("EndedRootLogger", false));
    auto sink = std::make_shared<HoldingSink>();
    logger.registerLogger(sink);
    write(logger, "holds the sink");
    ASSERT_TRUE(sink->entered.wait());
    std::thread([&] {
        for (int i = 0; i < 300; ++i) {
            write(logger, "from an ended thread " + std::to_string(i));
        }
    }).join();
    sink->release.set();
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));
    ASSERT_EQ(sink->lines().size(), 301u);
    EXPECT_NE(sink->lines().back().find(":from an ended thread 299"), std::string::npos);
}

TEST(RootLoggerStagingTest, DropsAreReportedEvenWhenNothingIsLoggedAfterThem) {
    auto queue = std::make_shared<AsyncQueue>("DropRootLogger", false);
    ember::RootLogger logger(queue);
    auto sink = std::make_shared<HoldingSink>();
    logger.registerLogger(sink);
    ASSERT_TRUE(logger.drain(std::chrono::seconds(20)));

    // A full batch in writing, the sink stuck on its first record, and then only drops.
    Event release;
    queue->enqueue("hold", [&release] { release.wait(); }, IAsyncQueue::kBack, 0);
    for (std::size_t i = 0; i < ember::RootLogger::kMaxWaitingRecords; ++i) {
        write(logger, "waiting " + std::to_string(i));
    }
    release.set();
    ASSERT_TRUE(sink->entered.wait());
    for (int i = 0; i < 5; ++i) {
        write(logger, "dropped " + std::to_string(i));
    }
    sink->release.set();
    // No record and no drain after the drops: the notice must come by itself.
    bool noticed = false;
    for (int poll = 0; poll < 600 && !noticed; ++poll) {
        Sleep(50);
        noticed = sink->contains(":Dropped 5 log records because too many were waiting to be written");
    }
    EXPECT_TRUE(noticed);
}

}  // namespace
