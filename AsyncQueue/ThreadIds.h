#pragma once

#include <windows.h>

#include <string>

namespace ember {

// "0x" and the calling thread's id in lower-case hexadecimal, for example "0x2a1c".
std::string getCurrentThreadIdText();

// Read once per process.
DWORD getCurrentProcessIdCached();

namespace detail {

std::string formatThreadIdText(DWORD threadId);

}  // namespace detail

}  // namespace ember
