#include "dialogs/FocusCycle.h"

#include <algorithm>
#include <utility>

void FocusCycle::setTargets(std::vector<HWND> newTargets) {
    targets = std::move(newTargets);
    index = 0;
}

void FocusCycle::replaceTargets(std::vector<HWND> newTargets) {
    targets = std::move(newTargets);
    if (index >= targets.size()) {
        index = 0;
    }
}

void FocusCycle::follow(HWND focused) {
    const auto found = std::find(targets.begin(), targets.end(), focused);
    if (focused != nullptr && found != targets.end()) {
        index = static_cast<std::size_t>(found - targets.begin());
    }
}

void FocusCycle::select(HWND target) { follow(target); }

bool FocusCycle::isShown(HWND window) {
    // The window's own style: a dialog that is not shown yet still has a focus order.
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

HWND FocusCycle::current() const { return targets.empty() ? nullptr : targets[index]; }

void FocusCycle::moveFrom(std::size_t start, bool includingStart) {
    if (targets.empty()) {
        return;
    }
    for (std::size_t step = includingStart ? 0 : 1; step <= targets.size(); ++step) {
        const std::size_t candidate = (start + step) % targets.size();
        if (isShown(targets[candidate])) {
            index = candidate;
            SetFocus(targets[index]);
            return;
        }
    }
}

void FocusCycle::onDialogFocused(HWND previous) {
    const auto found = std::find(targets.begin(), targets.end(), previous);
    if (previous != nullptr && found != targets.end()) {
        moveFrom(static_cast<std::size_t>(found - targets.begin()), false);
    } else {
        focusCurrent();
    }
}

void FocusCycle::advance() { moveFrom(index, false); }

void FocusCycle::focusCurrent() { moveFrom(index, true); }

void FocusCycle::focusTarget(HWND target) {
    const auto found = std::find(targets.begin(), targets.end(), target);
    if (found != targets.end()) {
        index = static_cast<std::size_t>(found - targets.begin());
    }
    focusCurrent();
}
