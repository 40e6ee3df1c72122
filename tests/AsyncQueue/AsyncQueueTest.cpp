#include "AsyncQueue/AsyncQueue.h"

#include "AsyncQueue/ThreadDescription.h"
#include "common/ScopedHandles.h"
#include "logging/Assertion.h"
#include "tests/AsyncQueue/QueueTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <stdexcept>

namespace {

using testing_support::Event;
using testing_support::RunRecorder;

struct QueuedEntry {
    std::string name;
    int position;
};

struct OrderCase {
    const char* description;
    std::vector<QueuedEntry> entries;
    std::vector<std::string> expectedOrder;
};

class QueueOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(QueueOrderTest, RunsTasksInQueuingOrderWithFrontEntriesFirst) {
    // Tasks queued while the worker is busy run at the back in order; position 1 jumps the line.
    const OrderCase& testCase = GetParam();
    AsyncQueue queue(testing_support::uniqueQueueName("Order"), false);
    RunRecorder recorder;
    Event running;
    Event release;
    testing_support::blockWorker(queue, running, release);
    for (const QueuedEntry& entry : testCase.entries) {
        queue.enqueue(entry.name, recorder.task(entry.name), entry.position, 0);
    }
    release.set();
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    EXPECT_EQ(recorder.names(), testCase.expectedOrder) << testCase.description;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, QueueOrderTest,
    testing::Values(OrderCase{"all at the back", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
                    OrderCase{"one at the front", {{"a", 0}, {"b", 0}, {"c", 1}}, {"c", "a", "b"}},
                    OrderCase{"two at the front", {{"a", 1}, {"b", 0}, {"c", 1}}, {"c", "a", "b"}},
                    OrderCase{"other positions count as back", {{"a", 0}, {"b", 2}, {"c", -1}}, {"a", "b", "c"}}));

struct FailureCase {
    const char* description;
    std::function<void()> failingBody;
    std::string expectedLevel;
    std::function<std::string(const std::string& queueName)> expectedText;
};

class QueueTaskFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(QueueTaskFailureTest, LogsTheFailureAndRunsTheNextTask) {
    const FailureCase& testCase = GetParam();
    const std::string queueName = testing_support::uniqueQueueName("Failure");
    auto sink = testing_support::captureLinesContaining("AsyncQueue[" + queueName + "]");
    AsyncQueue queue(queueName, false);
    RunRecorder recorder;
    queue.enqueue("thrower", testCase.failingBody, IAsyncQueue::kBack, 0);
    queue.enqueue("next", recorder.task("next"), IAsyncQueue::kBack, 0);
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    testing_support::settleLog();

    EXPECT_EQ(recorder.names(), std::vector<std::string>{"next"});
    const auto lines = sink->lines();
    ASSERT_EQ(lines.size(), 1u) << testCase.description;
    EXPECT_NE(lines[0].find("<" + testCase.expectedLevel + ">"), std::string::npos) << lines[0];
    const std::string expected = testCase.expectedText(queueName);
    EXPECT_EQ(lines[0].substr(lines[0].size() - expected.size()), expected) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Failures, QueueTaskFailureTest,
    testing::Values(
        FailureCase{"standard exception", [] { throw std::runtime_error("disk on fire"); }, "Error",
                    [](const std::string& queue) {
                        return ":AsyncQueue[" + queue +
                               "] Encountered an exception while running a task: disk on fire with a task name of "
                               "thrower";
                    }},
        FailureCase{"anything else", [] { throw 42; }, "Error",
                    [](const std::string& queue) {
                        return ":AsyncQueue[" + queue + "] Encountered a generic exception while running task thrower";
                    }},
        FailureCase{"queue destroyed", [] { throw AsyncQueueDestroyedException(); }, "Warn",
                    [](const std::string& queue) { return ":AsyncQueue[" + queue + "] Destructed running taskthrower"; }}));

TEST(AsyncQueueTest, EmptyTaskIsReportedAsAssertionThenLoggedAsBadFunctionCall) {
    const std::string queueName = testing_support::uniqueQueueName("Empty");
    auto sink = testing_support::captureLinesContaining("AsyncQueue[" + queueName + "]");
    std::vector<std::string> expressions;
    ember::setAssertionDetailHandler([&expressions](const std::string&, int, const std::string&,
                                                    const std::string& expression, const std::string&) {
        expressions.push_back(expression);
    });
    AsyncQueue queue(queueName, false);
    queue.enqueue("empty", TaskFunction(), IAsyncQueue::kBack, 0);
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    ember::setAssertionDetailHandler(nullptr);
    testing_support::settleLog();

    EXPECT_EQ(expressions, std::vector<std::string>{"mTask"});
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_NE(sink->lines()[0].find("Encountered an exception while running a task: " +
                                    std::string(std::bad_function_call().what()) + " with a task name of empty"),
              std::string::npos);
}

TEST(AsyncQueueTest, EnqueueAfterStopNeitherRunsNorKeepsTheTask) {
    AsyncQueue queue(testing_support::uniqueQueueName("Stopped"), false);
    queue.stop();
    bool ran = false;
    queue.enqueue("late", [&ran] { ran = true; }, IAsyncQueue::kBack, 0);
    EXPECT_EQ(queue.pendingTaskCount(), 0u);
    EXPECT_FALSE(queue.hasPendingTasks());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(queue.isStopped());
}

TEST(AsyncQueueTest, StopRunsEveryWaitingTaskBeforeItReturns) {
    AsyncQueue queue(testing_support::uniqueQueueName("Drain"), false);
    RunRecorder recorder;
    Event running;
    Event release;
    testing_support::blockWorker(queue, running, release);
    for (const char* name : {"one", "two", "three"}) {
        queue.enqueue(name, recorder.task(name), IAsyncQueue::kBack, 0);
    }
    std::thread releaser([&release] { release.set(); });
    queue.stop();
    releaser.join();
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(queue.isStopped());
    EXPECT_EQ(queue.getThreadId(), std::thread::id());
}

TEST(AsyncQueueTest, SecondStopOnlyWarnsAndTheQueueStaysStopped) {
    const std::string queueName = testing_support::uniqueQueueName("Twice");
    auto sink = testing_support::captureLinesContaining("AsyncQueue[" + queueName + "]");
    AsyncQueue queue(queueName, false);
    queue.stop();
    queue.stop();
    testing_support::settleLog();
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_NE(sink->lines()[0].find("<Warn>"), std::string::npos);
    EXPECT_NE(sink->lines()[0].find(":AsyncQueue[" + queueName + "] is already exiting or stopped, ignoring stop request"),
              std::string::npos);
    EXPECT_TRUE(queue.isStopped());
}

// Reads a thread's name as the thread ends, through a fiber-local slot's clean-up callback.
void WINAPI recordNameAtThreadExit(void* destination) {
    if (destination != nullptr) {
        *static_cast<std::string*>(destination) = ember::getCurrentThreadDescription();
    }
}

TEST(AsyncQueueTest, StopFromInsideATaskReturnsAtOnceAndTheDetachedWorkerFinishes) {
    const std::string queueName = testing_support::uniqueQueueName("Inside");
    auto queue = std::make_shared<AsyncQueue>(queueName, false);
    RunRecorder recorder;
    Event stopReturned;
    Event laterTaskHasThread;
    Event allowLaterTask;
    std::size_t waitingWhenStopReturned = 0;
    HANDLE workerThread = nullptr;
    std::string nameAtThreadExit;
    const DWORD exitProbeSlot = FlsAlloc(recordNameAtThreadExit);
    ASSERT_NE(exitProbeSlot, FLS_OUT_OF_INDEXES);

    // All three are queued before the stopper runs; a stop that came first would refuse the rest.
    Event blockerRunning;
    Event releaseBlocker;
    testing_support::blockWorker(*queue, blockerRunning, releaseBlocker);
    queue->enqueue("stopper", [&] {
        queue->stop();
        waitingWhenStopReturned = queue->pendingTaskCount();
        stopReturned.set();
    }, IAsyncQueue::kBack, 0);
    queue->enqueue("later", [&] {
        // The name is read as the worker ends, after the last task has restored it.
        FlsSetValue(exitProbeSlot, &nameAtThreadExit);
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &workerThread,
                        THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, 0);
        laterTaskHasThread.set();
        allowLaterTask.wait();
    }, IAsyncQueue::kBack, 0);
    queue->enqueue("last", recorder.task("last"), IAsyncQueue::kBack, 0);
    releaseBlocker.set();

    ASSERT_TRUE(stopReturned.wait());
    EXPECT_EQ(waitingWhenStopReturned, 2u);
    ASSERT_TRUE(laterTaskHasThread.wait());
    // The object may go away at once; the worker keeps its own share of the state.
    queue.reset();
    allowLaterTask.set();
    ASSERT_NE(workerThread, nullptr);
    common::UniqueHandle ownedThread(workerThread);
    ASSERT_EQ(WaitForSingleObject(workerThread, 20000), WAIT_OBJECT_0);

    EXPECT_EQ(recorder.names(), std::vector<std::string>{"last"});
    FlsFree(exitProbeSlot);
    EXPECT_EQ(nameAtThreadExit, "Detached::AsyncQueue::" + queueName);
}

TEST(AsyncQueueTest, SuspendTakesEffectAfterTheRunningTaskAndHoldsTasksUntilResume) {
    const std::string queueName = testing_support::uniqueQueueName("Suspend");
    auto sink = testing_support::captureLinesContaining(": " + queueName);
    AsyncQueue queue(queueName, false);
    RunRecorder recorder;
    Event running;
    Event release;
    Event suspended;
    testing_support::blockWorker(queue, running, release);

    std::thread::id callbackThread;
    EXPECT_FALSE(queue.suspendProcessingWhenFinished([&] {
        callbackThread = std::this_thread::get_id();
        suspended.set();
    }));
    queue.enqueue("held", recorder.task("held"), IAsyncQueue::kBack, 0);
    EXPECT_FALSE(suspended.isSet());
    release.set();
    ASSERT_TRUE(suspended.wait());
    EXPECT_EQ(callbackThread, queue.getThreadId());

    // Give a queue that ignored the suspension every chance to run the held task.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(recorder.names().empty());
    EXPECT_EQ(queue.pendingTaskCount(), 1u);

    queue.resumeProcessing();
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"held"});

    queue.stop();
    testing_support::settleLog();
    EXPECT_TRUE(sink->contains(":Entering, asking the threadpool to suspend: " + queueName));
    EXPECT_TRUE(sink->contains(":Entering, asking the threadpool to resume: " + queueName));
    EXPECT_TRUE(sink->contains(
        ":mTransitionFunc is not nil, so we are ready to suspend/resume and notify callback: " + queueName));
}

TEST(AsyncQueueTest, OnlyTheLastOfTwoSuspendRequestsRuns) {
    AsyncQueue queue(testing_support::uniqueQueueName("TwoSuspends"), false);
    Event running;
    Event release;
    Event secondRan;
    bool firstRan = false;
    testing_support::blockWorker(queue, running, release);
    queue.suspendProcessingWhenFinished([&firstRan] { firstRan = true; });
    queue.suspendProcessingWhenFinished([&secondRan] { secondRan.set(); });
    release.set();
    ASSERT_TRUE(secondRan.wait());
    EXPECT_FALSE(firstRan);
    queue.resumeProcessing();
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
}

TEST(AsyncQueueTest, FailingSuspensionCallbackIsLogged) {
    const std::string queueName = testing_support::uniqueQueueName("BadCallback");
    auto sink = testing_support::captureLinesContaining("AsyncQueue[" + queueName + "]");
    AsyncQueue queue(queueName, false);
    Event callbackRan;
    queue.suspendProcessingWhenFinished([&callbackRan] {
        callbackRan.set();
        throw std::runtime_error("no way");
    });
    ASSERT_TRUE(callbackRan.wait());
    queue.resumeProcessing();
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    testing_support::settleLog();
    EXPECT_TRUE(sink->contains(":AsyncQueue[" + queueName +
                               "] Encountered an exception while calling suspension lambda: no way"));
}

TEST(AsyncQueueTest, StopOnASuspendedQueueRunsWhatItHolds) {
    AsyncQueue queue(testing_support::uniqueQueueName("StopSuspended"), false);
    RunRecorder recorder;
    Event suspended;
    queue.suspendProcessingWhenFinished([&suspended] { suspended.set(); });
    ASSERT_TRUE(suspended.wait());
    queue.enqueue("held", recorder.task("held"), IAsyncQueue::kBack, 0);
    queue.stop();
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"held"});
    EXPECT_TRUE(queue.isStopped());
}

TEST(AsyncQueueTest, CancelTasksRemovesOnlyThatGroupAndKeepsTheOrderOfTheRest) {
    AsyncQueue queue(testing_support::uniqueQueueName("Cancel"), false);
    RunRecorder recorder;
    Event running;
    Event release;
    testing_support::blockWorker(queue, running, release);
    const std::vector<std::pair<std::string, int>> tasks = {{"a7", 7}, {"b1", 1}, {"c7", 7}, {"d2", 2}, {"e7", 7}};
    for (const auto& [name, group] : tasks) {
        queue.enqueue(name, recorder.task(name), IAsyncQueue::kBack, group);
    }
    queue.cancelTasks(7);
    EXPECT_EQ(queue.pendingTaskCount(), 2u);
    release.set();
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"b1", "d2"}));
}

TEST(AsyncQueueTest, ClearDropsEveryWaitingTaskWithoutRunningIt) {
    AsyncQueue queue(testing_support::uniqueQueueName("Clear"), false);
    RunRecorder recorder;
    Event running;
    Event release;
    testing_support::blockWorker(queue, running, release);
    queue.enqueue("a", recorder.task("a"), IAsyncQueue::kBack, 0);
    queue.enqueue("b", recorder.task("b"), IAsyncQueue::kBack, 3);
    EXPECT_TRUE(queue.hasPendingTasks());
    queue.clear();
    EXPECT_FALSE(queue.hasPendingTasks());
    release.set();
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    EXPECT_TRUE(recorder.names().empty());
}

TEST(AsyncQueueTest, CurrentTaskNameIsTheRunningTaskAndEmptyBetweenTasks) {
    AsyncQueue queue(testing_support::uniqueQueueName("Name"), false);
    EXPECT_EQ(queue.getCurrentTaskName(), "");
    Event running;
    Event release;
    queue.enqueue("busyTask", [&] {
        running.set();
        release.wait();
    }, IAsyncQueue::kBack, 0);
    ASSERT_TRUE(running.wait());
    EXPECT_EQ(queue.getCurrentTaskName(), "busyTask");
    release.set();
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    // The worker clears the name right after the task, under the queue's lock.
    for (int attempt = 0; attempt < 200 && !queue.getCurrentTaskName().empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(queue.getCurrentTaskName(), "");
}

TEST(AsyncQueueTest, IsQueueThreadOnlyInsideItsOwnTasks) {
    AsyncQueue queue(testing_support::uniqueQueueName("Own"), false);
    AsyncQueue otherQueue(testing_support::uniqueQueueName("Other"), false);
    bool insideOwn = false;
    bool insideOther = true;
    queue.enqueue("check", [&] { insideOwn = queue.isQueueThread(); }, IAsyncQueue::kBack, 0);
    otherQueue.enqueue("check", [&] { insideOther = queue.isQueueThread(); }, IAsyncQueue::kBack, 0);
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    ASSERT_TRUE(testing_support::waitUntilIdle(otherQueue));
    EXPECT_TRUE(insideOwn);
    EXPECT_FALSE(insideOther);
    EXPECT_FALSE(queue.isQueueThread());
}

TEST(AsyncQueueTest, WorkerThreadIsNamedAfterTheQueueAndTheRunningTask) {
    const std::string queueName = testing_support::uniqueQueueName("Named");
    AsyncQueue queue(queueName, false);
    std::string duringTask;
    queue.enqueue("work", [&duringTask] { duringTask = ember::getCurrentThreadDescription(); }, IAsyncQueue::kBack, 0);
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    EXPECT_EQ(duringTask, "AsyncQueue::" + queueName + "[work]");

    DWORD workerId = 0;
    queue.enqueue("id", [&workerId] { workerId = GetCurrentThreadId(); }, IAsyncQueue::kBack, 0);
    ASSERT_TRUE(testing_support::waitUntilIdle(queue));
    for (int attempt = 0; attempt < 200 && ember::getThreadDescription(workerId) != "AsyncQueue::" + queueName;
         ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ember::getThreadDescription(workerId), "AsyncQueue::" + queueName);
}

TEST(AsyncQueueTest, FactoryMakesAWorkingQueue) {
    std::shared_ptr<IAsyncQueue> queue = asyncQueueFactory(testing_support::uniqueQueueName("Factory"), true);
    RunRecorder recorder;
    queue->enqueue("made", recorder.task("made"), IAsyncQueue::kBack, 0);
    ASSERT_TRUE(testing_support::waitUntilIdle(*queue));
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"made"});
}

}  // namespace
