/*
 * Computes a position from the window's current size and moves it there without resizing,
 * reordering or activating it. The window must therefore have its final size before the call.
 */
#include "dialogs/WindowPlacement.h"

#include <algorithm>

namespace {

int widthOf(const RECT& rect) { return rect.right - rect.left; }
int heightOf(const RECT& rect) { return rect.bottom - rect.top; }

// The start of a span of `size` centred on `reference`, moved back inside `bounds` if it sticks out.
int centredStart(int referenceStart, int referenceSize, int size, int boundsStart, int boundsEnd) {
    int start = referenceStart + (referenceSize - size) / 2;
    // The far edge is corrected first and the near edge last, so a window too big for the work
    // area keeps its top left corner in view: size 1200 in 0 to 1000 gives -200, then 0.
    start = std::min(start, boundsEnd - size);
    return std::max(start, boundsStart);
}

}  // namespace

void centerWindow(HWND window) {
    RECT windowRect{};
    GetWindowRect(window, &windowRect);

    const HWND owner = GetWindow(window, GW_OWNER);
    // A minimized window still counts as visible, but its rectangle is no useful place to centre
    // on, hence the separate test.
    const bool overOwner = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(overOwner ? owner : window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& workArea = monitor.rcWork;

    RECT reference = workArea;
    if (overOwner) {
        GetWindowRect(owner, &reference);
    }
    const int left = centredStart(reference.left, widthOf(reference), widthOf(windowRect), workArea.left, workArea.right);
    const int top = centredStart(reference.top, heightOf(reference), heightOf(windowRect), workArea.top, workArea.bottom);
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
