#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A thread-safe list of observers held by weak reference. The mutex is never held while an
// observer runs, so an observer may call back into the object that notifies it.
template <typename T>
class NotificationHelper {
public:
    NotificationHelper() = default;
    NotificationHelper(const NotificationHelper&) = delete;
    NotificationHelper& operator=(const NotificationHelper&) = delete;

    virtual ~NotificationHelper() {
        std::lock_guard<std::mutex> lock(mutex);
        observers.clear();
    }

    // Null is ignored; an observer already registered and alive is not added twice.
    void addObserver(std::shared_ptr<T> observer) {
        if (!observer) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& entry : observers) {
            if (entry.lock() == observer) {
                return;
            }
        }
        observers.push_back(observer);
    }

    // Prunes expired entries and returns a copy of the live ones, in registration order.
    std::vector<std::weak_ptr<T>> liveObservers() {
        std::lock_guard<std::mutex> lock(mutex);
        if (observers.empty()) {
            return {};
        }
        std::vector<std::weak_ptr<T>> live;
        live.reserve(observers.size());
        for (const auto& entry : observers) {
            if (entry.expired()) {
                onObserverExpired(entry);
            } else {
                live.push_back(entry);
            }
        }
        if (live.size() < observers.size()) {
            observers = live;
        }
        return live;
    }

    template <typename Operation, typename... Arguments>
    void notifyObservers(Operation operation, Arguments&&... arguments) {
        for (const auto& entry : liveObservers()) {
            if (std::shared_ptr<T> observer = entry.lock()) {
                ((*observer).*operation)(arguments...);
            }
        }
    }

protected:
    // Called under the mutex for each expired entry that liveObservers drops.
    virtual void onObserverExpired(std::weak_ptr<T> /*observer*/) {}

    std::vector<std::weak_ptr<T>> observers;
    std::mutex mutex;
};
