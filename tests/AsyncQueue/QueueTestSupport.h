#pragma once

#include "AsyncQueue/AsyncQueue.h"
#include "logging/RootLogger.h"
#include "tests/AsyncQueue/Event.h"
#include "tests/support/CapturingLogger.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// Each queue gets a name of its own, and a sink that keeps only the log lines naming it.
inline std::string uniqueQueueName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    return prefix + "Q" + std::to_string(++counter);
}

inline std::shared_ptr<CapturingLogger> captureLinesContaining(const std::string& marker) {
    auto sink = std::make_shared<CapturingLogger>(marker);
    ember::addLogger(sink, "");
    return sink;
}

// Lets the logging thread write everything queued so far.
inline void settleLog() { ember::drainLogQueue(std::chrono::seconds(20)); }

// Keeps the names of the tasks in the order they ran.
class RunRecorder {
public:
    TaskFunction task(const std::string& name) {
        return [this, name] {
            std::lock_guard<std::mutex> lock(mutex_);
            names_.push_back(name);
        };
    }

    std::vector<std::string> names() {
        std::lock_guard<std::mutex> lock(mutex_);
        return names_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

// Queues a task that holds the worker until `release` is set, and waits until it runs.
inline void blockWorker(IAsyncQueue& queue, Event& running, Event& release) {
    queue.enqueue("blocker", [&running, &release] {
        running.set();
        release.wait();
    }, IAsyncQueue::kBack, 0);
    running.wait();
}

// Waits until every task queued before this call has run.
inline bool waitUntilIdle(IAsyncQueue& queue) {
    auto done = std::make_shared<Event>();
    queue.enqueue("marker", [done] { done->set(); }, IAsyncQueue::kBack, 0);
    return done->wait();
}

}  // namespace testing_support
