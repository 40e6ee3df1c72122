#include "AsyncQueue/ThreadIds.h"

#include <cstdio>

namespace ember {

namespace detail {

std::string formatThreadIdText(DWORD threadId) {
    char text[11] = {};
    std::snprintf(text, sizeof(text), "%s%lx", "0x", static_cast<unsigned long>(threadId));
    return text;
}

}  // namespace detail

std::string getCurrentThreadIdText() { return detail::formatThreadIdText(GetCurrentThreadId()); }

DWORD getCurrentProcessIdCached() {
    static const DWORD processId = GetCurrentProcessId();
    return processId;
}

}  // namespace ember
