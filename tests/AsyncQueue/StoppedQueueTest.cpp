#include "AsyncQueue/AsyncQueue.h"
#include "tests/AsyncQueue/QueueTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::Event;

// A suspension request that no worker will ever take must neither leave its waiter hanging
// nor keep its callback (and whatever that holds) alive inside the queue's shared state.
TEST(StoppedQueueTest, SuspendRequestRunsAtOnceAndKeepsNothingAlive) {
    auto queue = std::make_unique<AsyncQueue>(testing_support::uniqueQueueName("Stopped"), false);
    queue->stop();
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watched = token;
    Event callbackRan;
    queue->suspendProcessingWhenFinished([token = std::move(token), &callbackRan] { callbackRan.set(); });
    EXPECT_TRUE(callbackRan.wait(std::chrono::seconds(5)));
    queue.reset();
    EXPECT_TRUE(watched.expired());
}

// Tasks left when a task stops its own queue still run on that queue's thread, and must be
// told so: for example, so that they never wait for their own queue.
TEST(StoppedQueueTest, TasksAfterAStopFromInsideStillRunOnTheQueueThread) {
    auto queue = std::make_shared<AsyncQueue>(testing_support::uniqueQueueName("Own"), false);
    Event running;
    Event release;
    Event laterRan;
    bool laterOnQueueThread = false;
    // Both tasks are queued before the stopper can run; a stop that came first would refuse
    // the second one.
    testing_support::blockWorker(*queue, running, release);
    queue->enqueue("stopper", [&queue] { queue->stop(); }, IAsyncQueue::kBack, 0);
    queue->enqueue("later", [&] {
        laterOnQueueThread = queue->isQueueThread();
        laterRan.set();
    }, IAsyncQueue::kBack, 0);
    release.set();
    ASSERT_TRUE(laterRan.wait());
    EXPECT_TRUE(laterOnQueueThread);
}

}  // namespace
