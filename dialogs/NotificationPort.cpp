#include "dialogs/NotificationPort.h"

#include <utility>

void NotificationPort::post(UINT message, WPARAM wParam) {
    const std::lock_guard<std::mutex> lock(mutex);
    switch (state) {
    case State::WaitingForWindow:
        kept.push_back(Notification{message, wParam});
        break;
    case State::Open:
        // Posting under the lock keeps the window from being closed in between.
        PostMessageW(window, message, wParam, 0);
        break;
    case State::Closed:
        break;
    }
}

std::vector<NotificationPort::Notification> NotificationPort::open(HWND newWindow) {
    const std::lock_guard<std::mutex> lock(mutex);
    window = newWindow;
    state = State::Open;
    return std::exchange(kept, {});
}

void NotificationPort::close() {
    const std::lock_guard<std::mutex> lock(mutex);
    window = nullptr;
    state = State::Closed;
    kept.clear();
}
