#include "AsyncQueue/TaskObserver.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace ember {

namespace {

struct TaskObserverRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<TaskObserver>> observers;
};

TaskObserverRegistry& taskObservers() {
    static TaskObserverRegistry registry;
    return registry;
}

std::atomic<bool> taskObserversEnabled{true};

std::vector<std::weak_ptr<TaskObserver>> copyObservers() {
    TaskObserverRegistry& registry = taskObservers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.observers;
}

template <typename Notification>
void notifyObservers(Notification notification) {
    for (const std::weak_ptr<TaskObserver>& entry : copyObservers()) {
        if (std::shared_ptr<TaskObserver> observer = entry.lock()) {
            notification(*observer);
        }
    }
}

}  // namespace

void addTaskObserver(const std::weak_ptr<TaskObserver>& observer) {
    TaskObserverRegistry& registry = taskObservers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.observers.push_back(observer);
}

void removeTaskObserver(const std::shared_ptr<TaskObserver>& observer) {
    TaskObserverRegistry& registry = taskObservers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto& observers = registry.observers;
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [&observer](const std::weak_ptr<TaskObserver>& entry) {
                                       return !entry.owner_before(observer) && !observer.owner_before(entry);
                                   }),
                    observers.end());
}

bool areTaskObserversEnabled() { return taskObserversEnabled.load(); }

void setTaskObserversEnabled(bool enabled) { taskObserversEnabled.store(enabled); }

void notifyTaskStarted() {
    notifyObservers([](TaskObserver& observer) { observer.onTaskStarted(); });
}

void notifyTaskFinished() {
    notifyObservers([](TaskObserver& observer) { observer.onTaskFinished(); });
}

}  // namespace ember
