#pragma once

#include "AsyncQueue/TaskFunction.h"

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

// A serial executor: tasks run one after another on the queue's own worker thread.
class IAsyncQueue {
public:
    // `position` 1 puts the task in front of all waiting tasks; any other value at the back.
    static constexpr int kFront = 1;
    static constexpr int kBack = 0;

    virtual ~IAsyncQueue() = default;
    virtual void enqueue(const std::string& name, TaskFunction&& task, int position, int groupId) = 0;
    virtual void cancelTasks(int groupId) = 0;
    virtual void clear() = 0;
    virtual bool hasPendingTasks() = 0;
    // Takes effect later, on the worker, once the task in progress is done.
    virtual bool suspendProcessingWhenFinished(std::function<void()> callback) = 0;
    virtual void resumeProcessing() = 0;
    virtual std::size_t pendingTaskCount() = 0;
    virtual void stop() = 0;
    virtual std::thread::id getThreadId() = 0;
    virtual bool isQueueThread() = 0;
    virtual bool isStopped() = 0;
    virtual std::string getCurrentTaskName() = 0;
};
