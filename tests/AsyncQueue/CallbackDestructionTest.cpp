#include "AsyncQueue/AsyncQueue.h"
#include "tests/AsyncQueue/QueueTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using testing_support::Event;

enum class LockAtDestruction { notYetDestroyed, free, held };

// Kept alive by a suspension callback. When destroyed it asks the queue for its count from
// another thread: that answer only comes promptly when the queue's lock is not held meanwhile.
class LockProbe {
public:
    LockProbe(std::shared_ptr<IAsyncQueue> queue, std::shared_ptr<std::atomic<LockAtDestruction>> result)
        : queue_(std::move(queue)), result_(std::move(result)) {}
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;

    ~LockProbe() {
        auto answered = std::make_shared<Event>();
        std::thread([queue = queue_, answered] {
            queue->pendingTaskCount();
            answered->set();
        }).detach();
        result_->store(answered->wait(std::chrono::seconds(2)) ? LockAtDestruction::free : LockAtDestruction::held);
    }

private:
    std::shared_ptr<IAsyncQueue> queue_;
    std::shared_ptr<std::atomic<LockAtDestruction>> result_;
};

std::function<void()> callbackHolding(std::shared_ptr<LockProbe> probe, Event* ran = nullptr) {
    return [probe = std::move(probe), ran] {
        if (ran) {
            ran->set();
        }
    };
}

bool waitForDestruction(const std::atomic<LockAtDestruction>& result) {
    for (int attempt = 0; attempt < 200 && result.load() == LockAtDestruction::notYetDestroyed; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return result.load() != LockAtDestruction::notYetDestroyed;
}

TEST(CallbackDestructionTest, ReplacedSuspendCallbackIsDestroyedAfterTheLockIsReleased) {
    auto queue = std::make_shared<AsyncQueue>(testing_support::uniqueQueueName("Replaced"), false);
    auto result = std::make_shared<std::atomic<LockAtDestruction>>(LockAtDestruction::notYetDestroyed);
    Event running;
    Event release;
    testing_support::blockWorker(*queue, running, release);

    queue->suspendProcessingWhenFinished(callbackHolding(std::make_shared<LockProbe>(queue, result)));
    queue->resumeProcessing();
    ASSERT_TRUE(waitForDestruction(*result));
    EXPECT_EQ(result->load(), LockAtDestruction::free);

    release.set();
    ASSERT_TRUE(testing_support::waitUntilIdle(*queue));
    queue->stop();
}

TEST(CallbackDestructionTest, CallbackThatRanIsDestroyedOutsideTheLock) {
    auto queue = std::make_shared<AsyncQueue>(testing_support::uniqueQueueName("Ran"), false);
    auto result = std::make_shared<std::atomic<LockAtDestruction>>(LockAtDestruction::notYetDestroyed);
    Event suspended;
    queue->suspendProcessingWhenFinished(callbackHolding(std::make_shared<LockProbe>(queue, result), &suspended));
    ASSERT_TRUE(suspended.wait());
    ASSERT_TRUE(waitForDestruction(*result));
    EXPECT_EQ(result->load(), LockAtDestruction::free);

    queue->resumeProcessing();
    ASSERT_TRUE(testing_support::waitUntilIdle(*queue));
    queue->stop();
}

}  // namespace
