#include "AsyncQueue/AsyncQueue.h"

#include "AsyncQueue/AsyncQueueWorker.h"
#include "logging/Log.h"

#include <exception>
#include <system_error>
#include <utility>

std::function<std::shared_ptr<IAsyncQueue>(const std::string&, bool)> asyncQueueFactory =
    [](const std::string& name, bool observable) -> std::shared_ptr<IAsyncQueue> {
    return std::make_shared<AsyncQueue>(name, observable);
};

namespace {

bool isEndingState(QueueState state) { return state == QueueState::exiting || state == QueueState::stopped; }

bool isDeferringState(QueueState state) {
    return state == QueueState::initialising || state == QueueState::processing;
}

std::deque<QueuedTask>& listForCurrentState(AsyncQueue::Context& context) {
    return isDeferringState(context.mState.load()) ? context.mDeferredTasks : context.mTasks;
}

}  // namespace

const char* queueStateName(QueueState state) {
    switch (state) {
        case QueueState::initialising:
            return "initialising";
        case QueueState::processing:
            return "processing";
        case QueueState::running:
            return "running";
        case QueueState::exiting:
            return "exiting";
        case QueueState::stopped:
            return "stopped";
    }
    return "";
}

AsyncQueue::AsyncQueue(const std::string& name, bool observable) : mContext(std::make_shared<Context>()) {
    mContext->mState.store(QueueState::running);
    mContext->mName = name;
    mContext->mObservable = observable;
    mContext->mThread = std::thread(asyncqueue_detail::doWork, mContext);
    mContext->mWorkerId.store(mContext->mThread.get_id());
}

AsyncQueue::~AsyncQueue() {
    // Stopped by its owner already: nothing to warn about.
    if (!isEndingState(mContext->mState.load())) {
        stop();
    }
}

void AsyncQueue::enqueue(const std::string& name, TaskFunction&& task, int position, int groupId) {
    TaskFunction droppedTask;
    Context& context = *mContext;
    if (isEndingState(context.mState.load())) {
        droppedTask = std::move(task);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(context.mQueueMutex);
        // A stop may have come in since the first test; its change of state is made under this lock.
        if (isEndingState(context.mState.load())) {
            droppedTask = std::move(task);
            return;
        }
        std::deque<QueuedTask>& target = listForCurrentState(context);
        QueuedTask entry{std::move(task), groupId, name};
        if (position == kFront) {
            target.push_front(std::move(entry));
        } else {
            target.push_back(std::move(entry));
        }
    }
    if (!context.mSuspended.load()) {
        context.mCondition.notify_one();
    }
}

void AsyncQueue::cancelTasks(int groupId) {
    std::deque<QueuedTask> removed;
    {
        std::lock_guard<std::mutex> lock(mContext->mQueueMutex);
        std::deque<QueuedTask>& list = listForCurrentState(*mContext);
        std::deque<QueuedTask> kept;
        for (QueuedTask& entry : list) {
            (entry.groupId == groupId ? removed : kept).push_back(std::move(entry));
        }
        list.swap(kept);
    }
}

void AsyncQueue::clear() {
    std::deque<QueuedTask> oldTasks;
    std::deque<QueuedTask> oldDeferredTasks;
    std::lock_guard<std::mutex> lock(mContext->mQueueMutex);
    oldTasks.swap(mContext->mTasks);
    oldDeferredTasks.swap(mContext->mDeferredTasks);
}

bool AsyncQueue::hasPendingTasks() {
    std::lock_guard<std::mutex> lock(mContext->mQueueMutex);
    return !mContext->mTasks.empty() || !mContext->mDeferredTasks.empty();
}

bool AsyncQueue::suspendProcessingWhenFinished(std::function<void()> callback) {
    LOG_INFO("Entering, asking the threadpool to suspend: " << mContext->mName);
    requestTransition([callback = std::move(callback), context = mContext] {
        context->mSuspended.store(true);
        if (callback) {
            callback();
        }
    });
    return false;
}

void AsyncQueue::resumeProcessing() {
    LOG_INFO("Entering, asking the threadpool to resume: " << mContext->mName);
    requestTransition([context = mContext] { context->mSuspended.store(false); });
}

void AsyncQueue::requestTransition(std::function<void()> transition) {
    std::function<void()> replaced;
    bool stored = false;
    {
        // The replaced request is destroyed after the lock is released, as removed tasks are.
        std::lock_guard<std::mutex> lock(mContext->mQueueMutex);
        // A stopping worker may already have passed its last look at the request; a stopped
        // one never looks. Kept, the request would hold the queue's state in that state.
        if (!isEndingState(mContext->mState.load())) {
            replaced = std::move(mContext->mTransitionFunc);
            mContext->mTransitionFunc = std::move(transition);
            stored = true;
        }
    }
    if (stored) {
        mContext->mCondition.notify_one();
        return;
    }
    try {
        transition();
    } catch (const std::exception& error) {
        LOG_ERROR("AsyncQueue[" << mContext->mName
                                << "] Encountered an exception while calling suspension lambda: " << error.what());
    } catch (...) {
        LOG_ERROR("AsyncQueue[" << mContext->mName
                                << "] Encountered a generic exception while calling suspension lambda");
    }
}

std::size_t AsyncQueue::pendingTaskCount() {
    std::lock_guard<std::mutex> lock(mContext->mQueueMutex);
    return mContext->mTasks.size() + mContext->mDeferredTasks.size();
}

void AsyncQueue::stop() {
    Context& context = *mContext;
    {
        std::unique_lock<std::mutex> lock(context.mQueueMutex);
        // A stopped queue stays stopped: only a live state is exchanged for exiting.
        QueueState previous = context.mState.load();
        do {
            if (isEndingState(previous)) {
                lock.unlock();
                LOG_WARN("AsyncQueue[" << context.mName << "] is already exiting or stopped, ignoring stop request");
                return;
            }
        } while (!context.mState.compare_exchange_weak(previous, QueueState::exiting));
    }
    context.mCondition.notify_all();

    if (context.mThread.get_id() == std::this_thread::get_id()) {
        context.mThread.detach();
        context.mDetached = true;
    } else if (context.mThread.joinable()) {
        try {
            context.mThread.join();
        } catch (const std::system_error& error) {
            LOG_ERROR("Failure waiting for worker thread to finish. code=" << error.code().category().name() << ":"
                                                                          << error.code().value());
            // A joinable thread must not outlive its owner; let it finish on its own.
            context.mThread.detach();
            return;
        } catch (...) {
            LOG_ERROR("Encountered unexpected exception while calling mThread.join()");
            context.mThread.detach();
            return;
        }
    }
    context.mState.store(QueueState::stopped);
}

std::thread::id AsyncQueue::getThreadId() { return mContext->mWorkerId.load(); }

bool AsyncQueue::isQueueThread() { return getThreadId() == std::this_thread::get_id(); }

bool AsyncQueue::isStopped() { return mContext->mState.load() == QueueState::stopped; }

std::string AsyncQueue::getCurrentTaskName() {
    std::lock_guard<std::mutex> lock(mContext->mTaskNameMutex);
    return mContext->mCurrentTaskName;
}
