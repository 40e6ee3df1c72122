#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing_support {

// A one-shot signal between a test and a worker thread. Waits are bounded only so that a
// broken queue fails the test instead of hanging it.
class Event {
public:
    void set() {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
        condition_.notify_all();
    }

    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, limit, [this] { return set_; });
    }

    bool isSet() {
        std::lock_guard<std::mutex> lock(mutex_);
        return set_;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool set_ = false;
};

}  // namespace testing_support
