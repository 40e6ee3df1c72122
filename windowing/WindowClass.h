#pragma once

#include <windows.h>

namespace windowing {

// Registers a window class of this program once per name; later calls return the same atom.
// Zero when the system refuses the class.
ATOM registerWindowClass(const wchar_t* className, WNDPROC windowProc);

}  // namespace windowing
