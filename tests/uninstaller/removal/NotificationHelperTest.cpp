/*
 * Exercises an observer list through a subclass that counts expiries. Tests register shared
 * pointers, send a member-function pointer through notifyObservers, with or without an argument,
 * and compare what the callbacks recorded. Delivery and pruning are asserted separately: the
 * callbacks hold the calls received, while expiredSeen and liveObservers show what became of the
 * list.
 */
#include "uninstaller/removal/IUninstallCallback.h"
#include "uninstaller/removal/NotificationHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class RecordingCallback : public uninstaller::IUninstallCallback {
public:
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSelfRemovalRequired() override { ++selfRemovalRequests; }
    std::vector<int> progress;
    int selfRemovalRequests = 0;
};

class CountingHelper : public NotificationHelper<uninstaller::IUninstallCallback> {
public:
    int expiredSeen = 0;

protected:
    void onObserverExpired(std::weak_ptr<uninstaller::IUninstallCallback> /*observer*/) override { ++expiredSeen; }
};

TEST(NotificationHelper, AnObserverAddedTwiceIsCalledOnce) {
    CountingHelper helper;
    auto observer = std::make_shared<RecordingCallback>();
    helper.addObserver(observer);
    helper.addObserver(observer);
    helper.notifyObservers(&uninstaller::IUninstallCallback::onProgress, 20);
    EXPECT_EQ(observer->progress, std::vector<int>{20});
    // Checked besides the call count, so that a second entry for the same observer would fail even
    // if it were skipped when calling.
    EXPECT_EQ(helper.liveObservers().size(), 1u);
}

TEST(NotificationHelper, NullIsIgnored) {
    CountingHelper helper;
    helper.addObserver(nullptr);
    EXPECT_TRUE(helper.liveObservers().empty());
}

TEST(NotificationHelper, ObserversAreCalledInRegistrationOrderWithAndWithoutValue) {
    CountingHelper helper;
    std::vector<int> order;
    class OrderCallback : public uninstaller::IUninstallCallback {
    public:
        OrderCallback(std::vector<int>& order, int id) : order_(order), id_(id) {}
        void onProgress(int) override { order_.push_back(id_); }
        // The negated id tells this call apart from onProgress, so {1, 2, -1, -2} proves both the
        // order of observers and which method reached them.
        void onSelfRemovalRequired() override { order_.push_back(-id_); }

    private:
        std::vector<int>& order_;
        int id_;
    };
    auto first = std::make_shared<OrderCallback>(order, 1);
    auto second = std::make_shared<OrderCallback>(order, 2);
    helper.addObserver(first);
    helper.addObserver(second);
    helper.notifyObservers(&uninstaller::IUninstallCallback::onProgress, 40);
    helper.notifyObservers(&uninstaller::IUninstallCallback::onSelfRemovalRequired);
    EXPECT_EQ(order, (std::vector<int>{1, 2, -1, -2}));
}

TEST(NotificationHelper, AnExpiredObserverGetsNoCallsAndIsPrunedOnce) {
    CountingHelper helper;
    auto staying = std::make_shared<RecordingCallback>();
    auto leaving = std::make_shared<RecordingCallback>();
    // The observer that will expire is registered first, so the live one behind it must still be
    // reached after the dead entry is handled.
    helper.addObserver(leaving);
    helper.addObserver(staying);
    // This drops the test's one strong reference. The observer expires here as long as the helper
    // holds it weakly.
    leaving.reset();
    helper.notifyObservers(&uninstaller::IUninstallCallback::onProgress, 80);
    EXPECT_EQ(helper.expiredSeen, 1);
    EXPECT_EQ(helper.liveObservers().size(), 1u);
    // Repeated on purpose: liveObservers has gone over the list since the last check and must not
    // report the same expired entry again.
    EXPECT_EQ(helper.expiredSeen, 1);
    EXPECT_EQ(staying->progress, std::vector<int>{80});
}

TEST(NotificationHelper, AnObserverAddedAgainAfterItsPredecessorExpiredIsAdded) {
    CountingHelper helper;
    auto observer = std::make_shared<RecordingCallback>();
    helper.addObserver(observer);
    // The new object is built before the old one is released, so the two have different addresses.
    // The entry left by the first must not make the second look like a duplicate.
    observer = std::make_shared<RecordingCallback>();
    helper.addObserver(observer);
    EXPECT_EQ(helper.liveObservers().size(), 1u);
    helper.notifyObservers(&uninstaller::IUninstallCallback::onSelfRemovalRequired);
    EXPECT_EQ(observer->selfRemovalRequests, 1);
}

TEST(NotificationHelper, WithoutObserversNothingIsCalledOrPruned) {
    CountingHelper helper;
    helper.notifyObservers(&uninstaller::IUninstallCallback::onProgress, 20);
    EXPECT_TRUE(helper.liveObservers().empty());
    EXPECT_EQ(helper.expiredSeen, 0);
}

TEST(NotificationHelper, AnObserverMayCallBackIntoTheNotifier) {
    CountingHelper helper;
    class ReentrantCallback : public uninstaller::IUninstallCallback {
    public:
        explicit ReentrantCallback(CountingHelper& helper) : helper_(helper) {}
        // Runs while notifyObservers is still on the stack, so a non-recursive lock held across
        // the callback would hang here. The field starts at 0, so a final 1 also proves that the
        // callback ran.
        void onProgress(int) override { liveDuringCall = helper_.liveObservers().size(); }
        void onSelfRemovalRequired() override {}
        size_t liveDuringCall = 0;

    private:
        CountingHelper& helper_;
    };
    auto observer = std::make_shared<ReentrantCallback>(helper);
    helper.addObserver(observer);
    helper.notifyObservers(&uninstaller::IUninstallCallback::onProgress, 20);
    EXPECT_EQ(observer->liveDuringCall, 1u);
}

}  // namespace
