#include "uninstaller/start/LastChanceHandler.h"

#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/run/ExitCodes.h"
#include "uninstaller/run/InitLogging.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <vector>

namespace {

std::atomic<bool> quietRun{false};
std::atomic<bool> handlerEntered{false};

// However the handler's own work goes (the logger's lock may be held by the thread that failed),
// the process ends within this time of the failure.
constexpr DWORD kHandlerTimeLimitMs = 5000;

// A thread made at installation, so that arming it after a fault needs no thread start (which
// would wait for the loader's lock, possibly held by the failed thread): `armed` starts the
// clock, `done` stops it when the handler has finished in time.
HANDLE armedEvent = nullptr;
HANDLE doneEvent = nullptr;

DWORD WINAPI runHandlerTimer(void*) {
    WaitForSingleObject(armedEvent, INFINITE);
    if (WaitForSingleObject(doneEvent, kHandlerTimeLimitMs) != WAIT_OBJECT_0) {
        TerminateProcess(GetCurrentProcess(), uninstaller::exit_code::kItemsLeftBehind);
    }
    return 0;
}

void startHandlerTimer() {
    if (armedEvent != nullptr) {
        return;
    }
    armedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    doneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (armedEvent == nullptr || doneEvent == nullptr) {
        return;
    }
    // Lives as long as the process; nothing waits for it.
    const HANDLE thread = CreateThread(nullptr, 64 * 1024, runHandlerTimer, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) {
        CloseHandle(thread);
    }
}

void armHandlerTimer() {
    if (armedEvent != nullptr) {
        SetEvent(armedEvent);
    }
}

void stopHandlerTimer() {
    if (doneEvent != nullptr) {
        SetEvent(doneEvent);
    }
}

// GCC raises C++ exceptions as SEH exceptions with this code and expects the top-level
// filter to continue them, so that an uncaught one reaches std::terminate (mingw's own
// start-up filter does the same).
constexpr USHORT kTerminateFrames = 6;

constexpr DWORD kGccExceptionMask = 0x20ffffff;
constexpr DWORD kGccExceptionMagic = (DWORD{'G'} << 16) | (DWORD{'C'} << 8) | DWORD{'C'} | (1u << 29);

std::string hexText(unsigned long long value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

std::string moduleAndOffset(const void* address) {
    HMODULE module = nullptr;
    if (address == nullptr ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module)) {
        return "unknown module, address " + hexText(reinterpret_cast<uintptr_t>(address));
    }
    std::vector<wchar_t> name(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    const std::wstring moduleName = length == 0 ? L"unknown module" : getFileName(std::wstring(name.data(), length));
    return toNarrow(moduleName) + "+" +
           hexText(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module));
}

// The line must be on disk before the process goes: the logging thread writes it, and this
// thread waits for that (bounded, should the logging thread be the one that failed).
void writeLogOut() { flushLogsAtExit(std::chrono::milliseconds(2000)); }

void endQuietRun() {
    if (quietRun) {
        // Not ExitProcess: after a fault, DLL detach code and other threads' locks are not
        // to be trusted.
        TerminateProcess(GetCurrentProcess(), uninstaller::exit_code::kItemsLeftBehind);
    }
}

// True for the first failure only; a failure inside the handler ends the process at once.
// The time limit is armed before anything else.
bool enterOnce() {
    armHandlerTimer();
    if (handlerEntered.exchange(true)) {
        endQuietRun();
        return false;
    }
    return true;
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if ((record->ExceptionCode & kGccExceptionMask) == kGccExceptionMagic &&
        (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0) {
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (enterOnce()) {
        LOG_ERROR("Crash: exception " << hexText(record->ExceptionCode) << " in "
                                      << moduleAndOffset(record->ExceptionAddress));
        writeLogOut();
        endQuietRun();
        stopHandlerTimer();
    }
    // Interactive: Windows' own crash handling goes on as without this handler.
    return EXCEPTION_CONTINUE_SEARCH;
}

std::string currentExceptionText() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return "no exception";
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        return std::string("C++ exception: ") + exception.what();
    } catch (...) {
        return "C++ exception of unknown type";
    }
}

[[noreturn]] void onTerminate() {
    if (enterOnce()) {
        // The first frames belong to the C++ runtime; the thrower stands a few frames further
        // up, since an exception that nothing catches is not unwound.
        void* frames[kTerminateFrames] = {};
        const USHORT count = RtlCaptureStackBackTrace(1, kTerminateFrames, frames, nullptr);
        std::string callers;
        for (USHORT i = 1; i < count; ++i) {
            callers += (i == 1 ? "" : ", ") + moduleAndOffset(frames[i]);
        }
        LOG_ERROR("Crash: std::terminate (" << currentExceptionText() << ") in "
                                            << moduleAndOffset(count > 0 ? frames[0] : nullptr) << "; called from "
                                            << callers);
        writeLogOut();
        endQuietRun();
    }
    std::abort();
}

}  // namespace

void installLastChanceHandler(bool quiet) {
    quietRun = quiet;
    startHandlerTimer();
    if (quiet) {
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    }
    SetUnhandledExceptionFilter(onUnhandledException);
    std::set_terminate(onTerminate);
}
