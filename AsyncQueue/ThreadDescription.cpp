#include "AsyncQueue/ThreadDescription.h"

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "common/SystemLibrary.h"

namespace ember {

namespace {

// The module stays loaded for the life of the process once an entry point came from it.
FARPROC lookUpKernelFunction(const char* name) {
    common::UniqueModule kernel(loadSystemLibrary(L"Kernel32.dll"));
    if (!kernel) {
        return nullptr;
    }
    FARPROC function = GetProcAddress(kernel.get(), name);
    if (function != nullptr) {
        kernel.release();
    }
    return function;
}

template <typename Function>
Function lookUp(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(lookUpKernelFunction(name)));
}

HRESULT callSetThreadDescription(HANDLE thread, const std::wstring& description) {
    const auto function = detail::threadDescriptionFunctions().setDescription;
    if (function == nullptr) {
        return E_FAIL;
    }
    return function(thread, description.c_str());
}

HRESULT callGetThreadDescription(HANDLE thread, PWSTR* description) {
    const auto function = detail::threadDescriptionFunctions().getDescription;
    if (function == nullptr) {
        return E_FAIL;
    }
    return function(thread, description);
}

}  // namespace

namespace detail {

ThreadDescriptionFunctions& threadDescriptionFunctions() {
    static ThreadDescriptionFunctions functions{
        lookUp<SetThreadDescriptionFunction>("SetThreadDescription"),
        lookUp<GetThreadDescriptionFunction>("GetThreadDescription"),
    };
    return functions;
}

}  // namespace detail

std::string getThreadDescription(DWORD threadId) {
    common::UniqueHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId));
    if (!thread) {
        return {};
    }
    PWSTR description = nullptr;
    if (FAILED(callGetThreadDescription(thread.get(), &description)) || description == nullptr) {
        return {};
    }
    common::UniqueLocal ownedDescription(description);
    return toNarrow(std::wstring(description));
}

std::string getCurrentThreadDescription() { return getThreadDescription(GetCurrentThreadId()); }

void setCurrentThreadDescription(const std::string& text) {
    callSetThreadDescription(GetCurrentThread(), toWide(text));
}

}  // namespace ember
