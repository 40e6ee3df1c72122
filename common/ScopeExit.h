#pragma once

#include <utility>

namespace common {

// Runs a callable when the scope ends, for clean-ups that have no owner type of their own.
template <typename Callable>
class ScopeExit {
public:
    explicit ScopeExit(Callable callable) : callable_(std::move(callable)) {}
    ~ScopeExit() {
        if (active_) {
            callable_();
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    void dismiss() { active_ = false; }

private:
    Callable callable_;
    bool active_ = true;
};

template <typename Callable>
ScopeExit<Callable> scopeExit(Callable callable) {
    return ScopeExit<Callable>(std::move(callable));
}

}  // namespace common
