#pragma once

// The order in which Tab moves the keyboard focus through a dialog's controls. Hidden controls
// are passed over; the cycle wraps around.

#include <windows.h>

#include <cstddef>
#include <vector>

class FocusCycle {
public:
    // The controls in focus order; the first one is current.
    void setTargets(std::vector<HWND> targets);
    // The same controls made anew (after a change of scale): the place in the order stays.
    void replaceTargets(std::vector<HWND> targets);
    // The user put the focus on `focused` (a click, or before the dialog lost the activation):
    // it becomes current when it is one of the targets. Nothing is focused.
    void follow(HWND focused);
    // Makes `target` current without focusing it: the dialog focuses it when it is activated.
    void select(HWND target);

    // The dialog itself got the focus from `previous`. A control that hands the focus back
    // (its Tab) passes it on to the next one; from anywhere else it goes to the current one.
    void onDialogFocused(HWND previous);
    // Focuses the next shown control after the current one.
    void advance();
    // Focuses the current control, or the next shown one if it is hidden.
    void focusCurrent();
    // Makes `target` current and focuses it.
    void focusTarget(HWND target);

    HWND current() const;

private:
    static bool isShown(HWND window);
    void moveFrom(std::size_t start, bool includingStart);

    std::vector<HWND> targets;
    std::size_t index = 0;
};
