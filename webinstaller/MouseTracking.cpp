#include "webinstaller/MouseTracking.h"

namespace webinstaller {

bool trackMouseHoverAndLeave(HWND hwnd) {
    TRACKMOUSEEVENT tracking{};
    tracking.cbSize = sizeof(tracking);
    tracking.dwFlags = TME_HOVER | TME_LEAVE;
    tracking.hwndTrack = hwnd;
    tracking.dwHoverTime = 10;
    return TrackMouseEvent(&tracking) != FALSE;
}

}  // namespace webinstaller
