#include "AsyncQueue/AsyncQueue.h"
#include "AsyncQueue/CallSite.h"
#include "AsyncQueue/ExternalInputHint.h"
#include "AsyncQueue/TaskObserver.h"
#include "AsyncQueue/TaskScope.h"
#include "AsyncQueue/ThreadDescription.h"
#include "AsyncQueue/ThreadIds.h"
#include "tests/AsyncQueue/QueueTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

namespace {

struct ThreadIdCase {
    DWORD threadId;
    const char* text;
};

class ThreadIdTextTest : public testing::TestWithParam<ThreadIdCase> {};

TEST_P(ThreadIdTextTest, IsLowerCaseHexadecimalWithoutLeadingZeros) {
    EXPECT_EQ(ember::detail::formatThreadIdText(GetParam().threadId), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Ids, ThreadIdTextTest,
                         testing::Values(ThreadIdCase{4660, "0x1234"}, ThreadIdCase{0, "0x0"},
                                         ThreadIdCase{0x2a1c, "0x2a1c"}, ThreadIdCase{0xffffffff, "0xffffffff"}));

TEST(ThreadIdsTest, CallingThreadAndProcessAreReported) {
    char expected[16] = {};
    std::snprintf(expected, sizeof(expected), "0x%lx", static_cast<unsigned long>(GetCurrentThreadId()));
    EXPECT_EQ(ember::getCurrentThreadIdText(), expected);
    EXPECT_EQ(ember::getCurrentProcessIdCached(), GetCurrentProcessId());
}

// Runs a body on a thread of its own, so that thread names set by a test stay with it.
template <typename Body>
void onNewThread(Body body) {
    std::thread thread(body);
    thread.join();
}

struct ScopeCase {
    const char* description;
    const char* nameBefore;  // null: the thread never had a description
};

class TaskScopeNamingTest : public testing::TestWithParam<ScopeCase> {};

TEST_P(TaskScopeNamingTest, NamesTheThreadForTheScopeAndRestoresThePreviousName) {
    const ScopeCase testCase = GetParam();
    std::string inside;
    std::string after;
    onNewThread([&] {
        if (testCase.nameBefore != nullptr) {
            ember::setCurrentThreadDescription(testCase.nameBefore);
        }
        {
            ember::TaskScope scope("AsyncQueue::Test[task]", false);
            inside = ember::getCurrentThreadDescription();
        }
        after = ember::getCurrentThreadDescription();
    });
    EXPECT_EQ(inside, "AsyncQueue::Test[task]");
    EXPECT_EQ(after, testCase.nameBefore != nullptr ? testCase.nameBefore : "") << testCase.description;
}

INSTANTIATE_TEST_SUITE_P(Names, TaskScopeNamingTest,
                         testing::Values(ScopeCase{"named thread", "worker of tests"},
                                         ScopeCase{"unnamed thread", nullptr},
                                         ScopeCase{"non-ASCII name", "r\xC3\xA9sum\xC3\xA9"}));

class CountingObserver : public ember::TaskObserver {
public:
    void onTaskStarted() override { ++started; }
    void onTaskFinished() override { ++finished; }
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
};

TEST(TaskScopeTest, NestedObservableScopesAnnounceOnlyTheOutermost) {
    auto observer = std::make_shared<CountingObserver>();
    ember::addTaskObserver(observer);
    onNewThread([] {
        ember::TaskScope outer("outer", true);
        ember::TaskScope inner("inner", true);
        ember::TaskScope quiet("quiet", false);
    });
    ember::removeTaskObserver(observer);
    EXPECT_EQ(observer->started, 1);
    EXPECT_EQ(observer->finished, 1);
}

TEST(TaskScopeTest, ObserverThatWentAwayIsSkippedAndOthersAreStillCalled) {
    auto goneObserver = std::make_shared<CountingObserver>();
    auto liveObserver = std::make_shared<CountingObserver>();
    ember::addTaskObserver(goneObserver);
    ember::addTaskObserver(liveObserver);
    std::weak_ptr<CountingObserver> gone = goneObserver;
    goneObserver.reset();
    onNewThread([] { ember::TaskScope scope("task", true); });
    ember::removeTaskObserver(liveObserver);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(liveObserver->started, 1);
    EXPECT_EQ(liveObserver->finished, 1);
}

TEST(TaskScopeTest, ObservableQueueAnnouncesEachTaskOnItsWorker) {
    auto observer = std::make_shared<CountingObserver>();
    ember::addTaskObserver(observer);
    {
        AsyncQueue queue(testing_support::uniqueQueueName("Observed"), true);
        queue.enqueue("a", [] {}, IAsyncQueue::kBack, 0);
        queue.enqueue("b", [] {}, IAsyncQueue::kBack, 0);
        queue.stop();
    }
    ember::removeTaskObserver(observer);
    EXPECT_EQ(observer->started, 2);
    EXPECT_EQ(observer->finished, 2);
}

TEST(TaskScopeTest, DisabledObserversAreNotCalled) {
    auto observer = std::make_shared<CountingObserver>();
    ember::addTaskObserver(observer);
    ember::setTaskObserversEnabled(false);
    onNewThread([] { ember::TaskScope scope("task", true); });
    ember::setTaskObserversEnabled(true);
    ember::removeTaskObserver(observer);
    EXPECT_EQ(observer->started, 0);
}

TEST(ExternalInputHintTest, WithoutAHintTheTextIsEmptyAndCallSitesCarryNone) {
    onNewThread([] {
        EXPECT_EQ(ember::getExternalInputHintText(), "");
        const ember::CallSite site = ember::makeCallSite("file", 12, "function");
        EXPECT_EQ(site.hint, nullptr);
        EXPECT_STREQ(site.file, "file");
        EXPECT_STREQ(site.function, "function");
        EXPECT_EQ(site.line, 12);
    });
}

TEST(ExternalInputHintTest, HintWithASourceGivesItsDetailUntilTheScopeEnds) {
    onNewThread([] {
        {
            ember::TaskScope scope("task", false);
            ember::setExternalInputHint({"url", "talvo://open"});
            EXPECT_EQ(ember::getExternalInputHintText(), "talvo://open");
            const ember::CallSite site = ember::makeCallSite("file", 1, "function");
            ASSERT_NE(site.hint, nullptr);
            EXPECT_EQ(site.hint->source, "url");
            EXPECT_EQ(site.hint->detail, "talvo://open");
        }
        EXPECT_EQ(ember::getExternalInputHintText(), "");
        ember::setExternalInputHint({"", "detail without a source"});
        EXPECT_EQ(ember::getExternalInputHintText(), "");
        ember::clearExternalInputHint();
    });
}

TEST(ThreadDescriptionTest, WithoutTheSystemFunctionsTheQueueRunsAndNamesStayEmpty) {
    ember::detail::ThreadDescriptionFunctions& functions = ember::detail::threadDescriptionFunctions();
    const ember::detail::ThreadDescriptionFunctions saved = functions;
    functions = {};
    std::string duringTask = "unset";
    bool ran = false;
    {
        AsyncQueue queue(testing_support::uniqueQueueName("NoNames"), false);
        queue.enqueue("task", [&] {
            duringTask = ember::getCurrentThreadDescription();
            ran = true;
        }, IAsyncQueue::kBack, 0);
        queue.stop();
    }
    functions = saved;
    EXPECT_TRUE(ran);
    EXPECT_EQ(duringTask, "");
}

TEST(ThreadDescriptionTest, UnknownThreadHasAnEmptyDescription) {
    EXPECT_EQ(ember::getThreadDescription(0xFFFFFFF0u), "");
}

}  // namespace
