#pragma once

#include <windows.h>

// Posted by the uninstall controller to the progress dialog.
// wParam = percent (0 to 100), lParam = 0.
constexpr UINT WM_UNINSTALL_PROGRESS = WM_USER + 1;
// Both parameters 0.
constexpr UINT WM_UNINSTALL_FINISHED = WM_USER + 2;
// Both parameters 0.
constexpr UINT WM_UNINSTALL_INCOMPLETE = WM_USER + 3;
