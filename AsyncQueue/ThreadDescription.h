#pragma once

// Thread names shown by debuggers and crash reports. The system functions are looked up at
// run time, so systems without them simply keep their threads unnamed.

#include <windows.h>

#include <string>

namespace ember {

// Empty when the description cannot be read.
std::string getThreadDescription(DWORD threadId);
std::string getCurrentThreadDescription();

// Failures are ignored.
void setCurrentThreadDescription(const std::string& text);

namespace detail {

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE thread, PCWSTR description);
using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE thread, PWSTR* description);

// The looked-up entry points, null when the system lacks them. Tests may swap them to act
// out a system without thread descriptions.
struct ThreadDescriptionFunctions {
    SetThreadDescriptionFunction setDescription = nullptr;
    GetThreadDescriptionFunction getDescription = nullptr;
};

ThreadDescriptionFunctions& threadDescriptionFunctions();

}  // namespace detail

}  // namespace ember
