#pragma once

// Observers told when a queue's worker starts and finishes an observable task. They run on
// that worker thread, outside any lock.

#include <memory>

namespace ember {

class TaskObserver {
public:
    virtual ~TaskObserver() = default;
    virtual void onTaskStarted() = 0;
    virtual void onTaskFinished() = 0;
};

// Observers are held weakly; an observer that has gone away is skipped.
void addTaskObserver(const std::weak_ptr<TaskObserver>& observer);
void removeTaskObserver(const std::shared_ptr<TaskObserver>& observer);

bool areTaskObserversEnabled();
void setTaskObserversEnabled(bool enabled);

void notifyTaskStarted();
void notifyTaskFinished();

}  // namespace ember
