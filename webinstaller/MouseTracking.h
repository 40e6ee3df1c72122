#pragma once

#include <windows.h>

namespace webinstaller {

// Asks for WM_MOUSEHOVER (after 10 ms) and WM_MOUSELEAVE for a control's window; false when
// the system refused.
bool trackMouseHoverAndLeave(HWND hwnd);

}  // namespace webinstaller
