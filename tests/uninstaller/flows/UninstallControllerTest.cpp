/*
 * Checks the controller that links the thread doing the uninstall to the dialog showing it.
 * Reports go to the dialog through a weak reference, so the dialog may vanish during a run, while
 * flags on the controller keep what has to outlast a report. The first tests call the controller
 * directly or give it small threads of their own, to pin down who joins the worker and when. The
 * last ones do real runs, with shell folders and registry redirected to temporary places, and
 * compare the order of the events.
 */
#include "common/ScopedHandles.h"
#include "tests/support/EngineTestHelpers.h"
#include "tests/support/RegistryOverride.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/flows/UninstallController.h"
#include "uninstaller/flows/UninstallThread.h"
#include "uninstaller/profiles/ProfileFactories.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stands in for the dialog and keeps percentages and endings as text in one list, so that their
// order can be compared as a whole. The mutex is needed because a worker posts from its own
// thread.
class RecordingView : public uninstaller::UninstallProgressView {
public:
    void postProgress(int percent) override {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::to_string(percent));
    }
    void postFinished() override {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back("finished");
    }
    void postIncomplete() override {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back("incomplete");
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }
    // Returns a copy made under the lock, so the caller can compare it while reports still arrive.
    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(UninstallController, ReportsReachALiveDialog) {
    auto controller = std::make_shared<uninstaller::UninstallController>();
    auto view = std::make_shared<RecordingView>();
    controller->dialog = view;
    controller->onProgress(20);
    controller->onUninstallFinished();
    EXPECT_EQ(view->events(), (std::vector<std::string>{"20", "finished"}));
}

TEST(UninstallController, ReportsToADialogThatIsGoneAreDropped) {
    auto controller = std::make_shared<uninstaller::UninstallController>();
    auto view = std::make_shared<RecordingView>();
    controller->dialog = view;
    // The controller holds the dialog only weakly, so this destroys the view, and the two reports
    // below meet an expired reference.
    view.reset();
    controller->onProgress(40);
    controller->onUninstallFinished();
    EXPECT_TRUE(controller->dialog.expired());
}

TEST(UninstallController, AnIncompleteEndingReachesTheDialogAndIsRememberedUntilAFinishedOne) {
    auto controller = std::make_shared<uninstaller::UninstallController>();
    auto view = std::make_shared<RecordingView>();
    controller->dialog = view;
    controller->onUninstallIncomplete();
    EXPECT_TRUE(controller->itemsLeftBehind);
    controller->onUninstallFinished();
    EXPECT_FALSE(controller->itemsLeftBehind);
    EXPECT_EQ(view->events(), (std::vector<std::string>{"incomplete", "finished"}));
}

TEST(UninstallController, SelfRemovalRequestSetsTheFlag) {
    auto controller = std::make_shared<uninstaller::UninstallController>();
    EXPECT_FALSE(controller->selfRemovalRequested);
    controller->onSelfRemovalRequired();
    // A second request must leave the flag set, not toggle it back.
    controller->onSelfRemovalRequired();
    EXPECT_TRUE(controller->selfRemovalRequested);
}

TEST(UninstallController, DestructorWaitsForAWorkerThatIsStillFinishing) {
    std::atomic<bool> workerEnded{false};
    auto controller = std::make_shared<uninstaller::UninstallController>();
    controller->workerThread = std::thread([&workerEnded] {
        // The sleep makes it likely that the worker is still running when the controller is
        // released. The destructor has to join it: destroying a std::thread that is still joinable
        // ends the whole program.
        Sleep(300);
        workerEnded = true;
    });
    controller.reset();
    EXPECT_TRUE(workerEnded);
}

TEST(UninstallController, TheLastReleaseOnTheWorkerDoesNotJoinItself) {
    std::atomic<bool> uiReleased{false};
    std::atomic<bool> workerEnded{false};
    auto controller = std::make_shared<uninstaller::UninstallController>();
    std::shared_ptr<uninstaller::UninstallController> workerReference = controller;
    // The worker owns a second reference and waits for uiReleased, which is set only after the
    // test has dropped its own. The last release therefore happens on the worker, where the
    // destructor can neither join its own thread nor leave it joinable. The lambda is mutable
    // because it resets its capture.
    controller->workerThread = std::thread([reference = std::move(workerReference), &uiReleased, &workerEnded]() mutable {
        while (!uiReleased) {
            Sleep(10);
        }
        reference.reset();  // the destructor runs here, on the worker
        workerEnded = true;
    });
    controller.reset();
    uiReleased = true;
    // No controller is left to join through, so the flag is polled. The wait also keeps both
    // flags, captured by reference, alive until the worker's last use of them.
    EXPECT_TRUE(engine_testing::waitUntil([&] { return workerEnded.load(); }, 10000));
}

TEST(UninstallController, JoinWorkerWaitsOnTheUiThread) {
    std::atomic<bool> workerEnded{false};
    auto controller = std::make_shared<uninstaller::UninstallController>();
    controller->workerThread = std::thread([&workerEnded] {
        Sleep(100);
        workerEnded = true;
    });
    controller->joinWorker();
    EXPECT_TRUE(workerEnded);
    EXPECT_FALSE(controller->workerThread.joinable());
}

TEST(UninstallThread, AWorkerRunReportsProgressThenTheEndToTheDialog) {
    testing_support::TempFolder root;
    testing_support::RegistryOverride registry;
    const engine_testing::UserFolders folders = engine_testing::createUserFolders(root.child(L"user"));
    engine_testing::redirectShellFolders(folders);
    engine_testing::ScopedEnvironmentVariable temp(L"TMP", folders.temp);

    const profiles::UserProfile user = profiles::makeCurrentUserProfile(L"");
    auto controller = std::make_shared<uninstaller::UninstallController>();
    auto view = std::make_shared<RecordingView>();
    controller->dialog = view;
    // The thread gets its own copy of the parameters, but they only point to the profile and the
    // controller. Both outlive the run because joinWorker comes before the end of the test.
    uninstaller::UninstallThreadParams params{CommandLine{}, controller.get(), controller->weak_from_this(), &user};
    controller->workerThread = std::thread(uninstaller::uninstallThreadMain, params);
    controller->joinWorker();

    EXPECT_EQ(view->events(), (std::vector<std::string>{"20", "40", "80", "finished"}));
    EXPECT_FALSE(controller->selfRemovalRequested);
}

// A file held without delete sharing keeps the run from finishing: it ends incomplete, with no
// self-removal; once the file is free, a second run on the same controller finishes.
TEST(UninstallThread, ARunThatLeavesAHeldFileEndsIncompleteAndARunAfterItsReleaseFinishes) {
    testing_support::TempFolder root;
    testing_support::RegistryOverride registry;
    const engine_testing::UserFolders folders = engine_testing::createUserFolders(root.child(L"user"));
    engine_testing::redirectShellFolders(folders);
    engine_testing::ScopedEnvironmentVariable temp(L"TMP", folders.temp);
    const std::wstring productFolder = folders.localAppData + L"\\BrantEmber";
    const std::wstring heldFile = productFolder + L"\\held.dat";
    ASSERT_TRUE(CreateDirectoryW(productFolder.c_str(), nullptr));
    common::UniqueHandle held(CreateFileW(heldFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);

    const profiles::UserProfile user = profiles::makeCurrentUserProfile(L"");
    auto controller = std::make_shared<uninstaller::UninstallController>();
    auto view = std::make_shared<RecordingView>();
    controller->dialog = view;
    controller->startRun(CommandLine{}, user);
    controller->joinWorker();
    EXPECT_EQ(view->events(), (std::vector<std::string>{"20", "40", "80", "incomplete"}));
    EXPECT_TRUE(controller->itemsLeftBehind);
    EXPECT_NE(GetFileAttributesW(heldFile.c_str()), INVALID_FILE_ATTRIBUTES);

    held.reset();
    // Leaves only the second run's events for the comparison. The first worker is already joined,
    // so its late reports cannot slip in after the clear.
    view->clear();
    controller->startRun(CommandLine{}, user);
    controller->joinWorker();
    EXPECT_EQ(view->events(), (std::vector<std::string>{"20", "40", "80", "finished"}));
    EXPECT_FALSE(controller->itemsLeftBehind);
    EXPECT_EQ(GetFileAttributesW(productFolder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(UninstallThread, AControllerThatIsGoneEndsTheWorkerAtOnce) {
    auto controller = std::make_shared<uninstaller::UninstallController>();
    // Only the weak reference can tell the worker that the controller is gone; after the reset the
    // raw pointer beside it dangles and must not be followed. The reset comes before the thread
    // starts, so the outcome does not depend on timing. The test passes when the join returns.
    uninstaller::UninstallThreadParams params{CommandLine{}, controller.get(), controller->weak_from_this()};
    controller.reset();
    std::thread worker(uninstaller::uninstallThreadMain, params);
    worker.join();
    SUCCEED();
}

}  // namespace
