/*
 * Checks how a NotificationPort treats messages posted from a worker thread before, during and
 * after the time a window is open. Messages posted early are handed back by open() in their order,
 * those posted while it is open reach the window's queue, and those posted after close() are lost.
 * Each test posts through a thread that has ended before the results are read, so no waiting is
 * needed.
 */
#include "dialogs/NotificationPort.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr UINT progressMessage = WM_APP + 11;
constexpr UINT finishedMessage = WM_APP + 12;

// A message-only window whose queue the test reads back.
class ReceivingWindow {
public:
    ReceivingWindow()
        : window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~ReceivingWindow() { DestroyWindow(window); }

    std::vector<NotificationPort::Notification> received() const {
        std::vector<NotificationPort::Notification> messages;
        MSG message;
        // The range takes in both test messages, WM_APP + 11 and + 12, and leaves other traffic
        // alone. PM_REMOVE empties the queue, so a second call sees new messages only. It must run
        // on the thread that created the window.
        while (PeekMessageW(&message, window, WM_APP, WM_APP + 100, PM_REMOVE)) {
            messages.push_back({message.message, message.wParam});
        }
        return messages;
    }

    HWND window;
};

void postFromWorker(NotificationPort& port, std::vector<NotificationPort::Notification> notifications) {
    std::thread worker([&port, notifications] {
        for (const auto& notification : notifications) {
            port.post(notification.message, notification.wParam);
        }
    });
    // Joining here means every post has been made by the time the function returns.
    worker.join();
}

TEST(NotificationPort, KeepsWhatComesBeforeTheWindowInOrder) {
    NotificationPort port;
    ReceivingWindow receiver;
    postFromWorker(port, {{progressMessage, 20}, {progressMessage, 40}, {finishedMessage, 0}});

    const std::vector<NotificationPort::Notification> expected{
        {progressMessage, 20}, {progressMessage, 40}, {finishedMessage, 0}};
    EXPECT_EQ(port.open(receiver.window), expected);
    // What open() returned must not be posted to the window as well, or it would arrive twice.
    EXPECT_TRUE(receiver.received().empty());
}

TEST(NotificationPort, PostsToTheOpenWindow) {
    NotificationPort port;
    ReceivingWindow receiver;
    EXPECT_TRUE(port.open(receiver.window).empty());
    postFromWorker(port, {{progressMessage, 80}, {finishedMessage, 0}});

    const std::vector<NotificationPort::Notification> expected{{progressMessage, 80}, {finishedMessage, 0}};
    EXPECT_EQ(receiver.received(), expected);
}

TEST(NotificationPort, DropsWhatComesAfterTheWindowClosed) {
    NotificationPort port;
    ReceivingWindow receiver;
    port.open(receiver.window);
    port.close();
    postFromWorker(port, {{progressMessage, 100}, {finishedMessage, 0}});

    EXPECT_TRUE(receiver.received().empty());
    // Opening again returns nothing, which shows that late messages were dropped and not stored
    // for the next window.
    EXPECT_TRUE(port.open(receiver.window).empty());
}

}  // namespace
