#pragma once

#include "AsyncQueue/IAsyncQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

enum class QueueState : std::int32_t {
    initialising = 0,
    processing = 1,
    running = 2,
    exiting = 3,
    stopped = 4,
};

const char* queueStateName(QueueState state);

struct QueuedTask {
    TaskFunction task;
    std::int32_t groupId = 0;
    std::string name;
};

// A task may throw this when it finds its queue gone; the worker notes it and carries on.
class AsyncQueueDestroyedException {};

class AsyncQueue : public IAsyncQueue {
public:
    // Shared with the worker thread, so it outlives the queue object while a detached worker
    // still finishes its tasks.
    struct Context {
        std::mutex mQueueMutex;
        std::mutex mTaskNameMutex;
        std::string mName;
        std::string mCurrentTaskName;
        bool mObservable = true;
        std::condition_variable mCondition;
        std::deque<QueuedTask> mTasks;
        std::deque<QueuedTask> mDeferredTasks;
        std::thread mThread;
        // The worker's id while it runs, for readers on any thread; mThread is stop()'s alone.
        std::atomic<std::thread::id> mWorkerId{};
        std::atomic<QueueState> mState{QueueState::running};
        std::atomic<bool> mSuspended{false};
        bool mDetached = false;
        std::function<void()> mTransitionFunc;
    };

    // Throws std::system_error when the worker thread cannot be started.
    AsyncQueue(const std::string& name, bool observable);
    ~AsyncQueue() override;

    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;

    void enqueue(const std::string& name, TaskFunction&& task, int position, int groupId) override;
    void cancelTasks(int groupId) override;
    void clear() override;
    bool hasPendingTasks() override;
    bool suspendProcessingWhenFinished(std::function<void()> callback) override;
    void resumeProcessing() override;
    std::size_t pendingTaskCount() override;
    void stop() override;
    std::thread::id getThreadId() override;
    bool isQueueThread() override;
    bool isStopped() override;
    std::string getCurrentTaskName() override;

private:
    // Stores `transition` for the worker, or runs it at once when no worker will take it.
    void requestTransition(std::function<void()> transition);

    std::shared_ptr<Context> mContext;
};

// Where code that allows its queue to be substituted gets one.
extern std::function<std::shared_ptr<IAsyncQueue>(const std::string&, bool)> asyncQueueFactory;
