#pragma once

// One queued unit of work. Any callable, move-only ones included, is kept in a shared heap
// object so that the wrapper itself stays cheap to move.

#include "AsyncQueue/CallSite.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class TaskFunction {
public:
    TaskFunction() = default;

    template <typename Callable,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TaskFunction>>>
    TaskFunction(Callable&& callable) {  // NOLINT: implicit, so lambdas can be queued directly
        *this = std::forward<Callable>(callable);
    }

    TaskFunction(TaskFunction&& other) noexcept : mTask(std::exchange(other.mTask, nullptr)) {}
    TaskFunction& operator=(TaskFunction&& other) noexcept {
        if (this != &other) {
            mTask = std::exchange(other.mTask, nullptr);
        }
        return *this;
    }
    TaskFunction(const TaskFunction&) = delete;
    TaskFunction& operator=(const TaskFunction&) = delete;

    template <typename Callable,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TaskFunction>>>
    TaskFunction& operator=(Callable&& callable) {
        auto heldCallable = std::make_shared<std::decay_t<Callable>>(std::forward<Callable>(callable));
        mTask = [heldCallable] { (*heldCallable)(); };
        return *this;
    }

    // An empty task is reported as a failed assertion and then throws std::bad_function_call.
    void operator()(const ember::CallSite& caller) const;

    explicit operator bool() const { return static_cast<bool>(mTask); }

private:
    std::function<void()> mTask;
};
