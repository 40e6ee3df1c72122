#pragma once

// Carries the uninstall worker's notifications to the progress dialog's window as posted
// messages. The worker may start before the window exists: what arrives until then is kept,
// in order, and handed to the window when it has been created. Nothing is kept after the
// window is gone.

#include <windows.h>

#include <mutex>
#include <vector>

class NotificationPort {
public:
    struct Notification {
        UINT message;
        WPARAM wParam;

        bool operator==(const Notification&) const = default;
    };

    // Any thread.
    void post(UINT message, WPARAM wParam);

    // UI thread, once the window exists: later notifications are posted to it, and those kept
    // so far are returned in the order they came.
    std::vector<Notification> open(HWND window);
    // UI thread, when the window goes away.
    void close();

private:
    enum class State { WaitingForWindow, Open, Closed };

    std::mutex mutex;
    State state = State::WaitingForWindow;
    HWND window = nullptr;
    std::vector<Notification> kept;
};
