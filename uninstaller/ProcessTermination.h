#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The system calls that stopping processes is made of; tests replace them to count
// snapshots and sleeps without waiting.
struct ProcessTerminationCalls {
    std::function<DWORD(const std::wstring& name)> findProcessId;
    std::function<BOOL(DWORD processId)> terminateProcess;
    std::function<void(DWORD milliseconds)> sleep;
};

ProcessTerminationCalls systemProcessTerminationCalls();

// Terminates the process with this image name again and again, up to `attempts` passes,
// so that one that restarts itself is caught; stops as soon as none is found.
void terminateProcessesByName(const std::wstring& name, int attempts, DWORD delayMs);
void terminateProcessesByName(const std::wstring& name, int attempts, DWORD delayMs,
                              const ProcessTerminationCalls& calls);

// The first process whose image name matches without case, or 0.
DWORD findProcessIdByName(const std::wstring& name);

BOOL terminateProcessById(DWORD processId);
