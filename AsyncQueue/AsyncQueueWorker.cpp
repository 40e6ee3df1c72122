#include "AsyncQueue/AsyncQueueWorker.h"

#include "AsyncQueue/CallSite.h"
#include "AsyncQueue/TaskScope.h"
#include "AsyncQueue/ThreadDescription.h"
#include "logging/Log.h"

#include <exception>
#include <string>
#include <vector>

namespace asyncqueue_detail {

namespace {

using Context = AsyncQueue::Context;
using QueueLock = std::unique_lock<std::mutex>;

std::string threadName(const Context& context) { return "AsyncQueue::" + context.mName; }

bool isEnding(const Context& context) {
    const QueueState state = context.mState.load();
    return state == QueueState::exiting || state == QueueState::stopped;
}

void setCurrentTaskName(Context& context, std::string name) {
    std::lock_guard<std::mutex> lock(context.mTaskNameMutex);
    context.mCurrentTaskName = std::move(name);
}

void renameIfDetached(const Context& context) {
    if (context.mDetached) {
        ember::setCurrentThreadDescription("Detached::AsyncQueue::" + context.mName);
    }
}

void runTransition(const Context& context, const std::function<void()>& transition) {
    try {
        ember::TaskScope scope(threadName(context) + "[Suspension]", context.mObservable);
        transition();
    } catch (const std::exception& error) {
        LOG_ERROR("AsyncQueue[" << context.mName
                                << "] Encountered an exception while calling suspension lambda: " << error.what());
    } catch (...) {
        LOG_ERROR("AsyncQueue[" << context.mName << "] Encountered a generic exception while calling suspension lambda");
    }
}

void runTask(const Context& context, const TaskFunction& task, const std::string& taskName) {
    try {
        ember::TaskScope scope(threadName(context) + "[" + taskName + "]", context.mObservable);
        EMBER_SCRAMBLED_FUNCTION(scrambledFunction);
        EMBER_SCRAMBLED_FILE(scrambledFile);
        const std::string function = ember::unscrambleSourceString(scrambledFunction.bytes, scrambledFunction.length);
        const std::string file = ember::unscrambleSourceString(scrambledFile.bytes, scrambledFile.length);
        task(ember::makeCallSite(file.c_str(), __LINE__, function.c_str()));
    } catch (const AsyncQueueDestroyedException&) {
        LOG_WARN("AsyncQueue[" << context.mName << "] Destructed running task" << taskName);
    } catch (const std::exception& error) {
        LOG_ERROR("AsyncQueue[" << context.mName << "] Encountered an exception while running a task: "
                                << error.what() << " with a task name of " << taskName);
    } catch (...) {
        LOG_ERROR("AsyncQueue[" << context.mName << "] Encountered a generic exception while running task "
                                << taskName);
    }
}

// Processing ends: the ordinary tasks held back so far become the tasks to run. Returns the
// lines to log, which are written once the queue's lock is released (the logger may itself
// be running on a queue like this one).
std::vector<std::pair<ember::RootLoggerLevel::Level, std::string>> swapQueues(Context& context) {
    std::vector<std::pair<ember::RootLoggerLevel::Level, std::string>> lines;
    if (context.mState.load() != QueueState::processing) {
        lines.emplace_back(ember::RootLoggerLevel::Warn,
                           "Thread pool not in processing state, cannot swap queues: " + context.mName);
    } else if (!context.mTasks.empty()) {
        lines.emplace_back(ember::RootLoggerLevel::Warn,
                           "Initialiser task queued after setting initialised to true, delaying queue swap: " +
                               context.mName);
    } else {
        context.mTasks.swap(context.mDeferredTasks);
        context.mState.store(QueueState::running);
    }
    lines.emplace_back(ember::RootLoggerLevel::Info, std::string("Threadpool state is now ") +
                                                         queueStateName(context.mState.load()) +
                                                         ", name: " + context.mName);
    return lines;
}

void logSwapLines(const std::vector<std::pair<ember::RootLoggerLevel::Level, std::string>>& lines) {
    for (const auto& [level, text] : lines) {
        EMBER_LOG(level, text);
    }
}

}  // namespace

void doWork(std::shared_ptr<Context> contextReference) {
    Context& context = *contextReference;
    context.mWorkerId.store(std::this_thread::get_id());
    setCurrentTaskName(context, std::string());
    ember::setCurrentThreadDescription(threadName(context));

    QueueLock lock(context.mQueueMutex);
    // A request taken before the stop still runs, so that its waiter is answered.
    while (!isEnding(context) || !context.mTasks.empty() || context.mTransitionFunc) {
        if (context.mTransitionFunc) {
            std::function<void()> transition = std::move(context.mTransitionFunc);
            context.mTransitionFunc = nullptr;
            lock.unlock();
            LOG_INFO("mTransitionFunc is not nil, so we are ready to suspend/resume and notify callback: "
                     << context.mName);
            runTransition(context, transition);
            renameIfDetached(context);
            // Its callback is destroyed before the lock is taken again.
            transition = nullptr;
            lock.lock();
        }
        // Once stopping, what is left runs even on a suspended queue, so a stop always ends.
        if (!context.mSuspended.load() || isEnding(context)) {
            if (!context.mTasks.empty()) {
                QueuedTask& front = context.mTasks.front();
                TaskFunction task = std::move(front.task);
                std::string taskName = std::move(front.name);
                setCurrentTaskName(context, taskName);
                context.mTasks.pop_front();
                lock.unlock();
                runTask(context, task, taskName);
                renameIfDetached(context);
                task = TaskFunction();
                lock.lock();
                setCurrentTaskName(context, std::string());
                continue;
            }
            if (context.mState.load() == QueueState::processing) {
                const auto lines = swapQueues(context);
                lock.unlock();
                logSwapLines(lines);
                lock.lock();
            }
            if (!context.mTasks.empty() || isEnding(context)) {
                continue;
            }
        }
        // A request that came in while the lock was released has already sent its wake-up.
        if (context.mTransitionFunc) {
            continue;
        }
        context.mCondition.wait(lock);
    }
    lock.unlock();
    context.mWorkerId.store(std::thread::id());
}

}  // namespace asyncqueue_detail
