#pragma once

// Screen readers read a window's text as its accessible name, and setting it tells them that
// the name changed, which they may read again. A name is therefore set only when it differs.

#include <windows.h>

#include <string>

std::wstring accessibleNameOf(HWND window);

// True when the name changed.
bool setAccessibleName(HWND window, const std::wstring& name);
