#include "uninstaller/ProcessTermination.h"

#include "common/ScopedHandles.h"

#include <tlhelp32.h>

#include <cwchar>

ProcessTerminationCalls systemProcessTerminationCalls() {
    return ProcessTerminationCalls{findProcessIdByName, terminateProcessById, [](DWORD ms) { Sleep(ms); }};
}

void terminateProcessesByName(const std::wstring& name, int attempts, DWORD delayMs) {
    terminateProcessesByName(name, attempts, delayMs, systemProcessTerminationCalls());
}

void terminateProcessesByName(const std::wstring& name, int attempts, DWORD delayMs,
                              const ProcessTerminationCalls& calls) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const DWORD processId = calls.findProcessId(name);
        if (processId == 0) {
            return;
        }
        // A process we may not open is found again on the next pass; the passes bound that.
        calls.terminateProcess(processId);
        calls.sleep(delayMs);
    }
}

DWORD findProcessIdByName(const std::wstring& name) {
    if (name.empty()) {
        return 0;
    }
    common::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return 0;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!Process32FirstW(snapshot.get(), &entry)) {
        return 0;
    }
    do {
        if (_wcsnicmp(entry.szExeFile, name.c_str(), MAX_PATH) == 0) {
            return entry.th32ProcessID;
        }
    } while (Process32NextW(snapshot.get(), &entry));
    return 0;
}

BOOL terminateProcessById(DWORD processId) {
    common::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!process) {
        return FALSE;
    }
    return TerminateProcess(process.get(), 0);
}
