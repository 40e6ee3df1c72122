/*
 * Finds processes by image name or id, checks that they are the product's, and ends them, waits
 * for them or describes them. A snapshot of the system gives the ids; openProductProcess turns an
 * id into a handle only after checking the image's folder and, unless any session is allowed, the
 * session and user, and callers then act through that handle. terminateProcessesByName reaches the
 * system only through the calls it is given; systemProcessTerminationCalls supplies the real ones.
 */
#include "uninstaller/removal/ProcessTermination.h"

#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "logging/Log.h"
#include "uninstaller/product/ProductFolders.h"

#include <tlhelp32.h>

#include <cwchar>

namespace {

// Long enough for a client to write its last bytes; short enough that a process stuck in the
// kernel does not hold the uninstall for long.
constexpr DWORD kExitWaitMs = 5000;
// Ends the growth in imagePathOfProcess: from MAX_PATH (260) the buffer doubles up to 33280
// characters, the first size not below this, and is not grown again.
constexpr DWORD kLongestImagePath = 32768;

}  // namespace

std::wstring imagePathOfProcess(HANDLE process) {
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    for (;;) {
        // In: the buffer's capacity in characters; out: the path's length without the terminator.
        // Set anew each round, since the call writes to it.
        DWORD size = static_cast<DWORD>(buffer.size());
        if (QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
            return withoutExtendedLengthPrefix(std::wstring(buffer.data(), size));
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= kLongestImagePath) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

bool isInCallersSession(DWORD processId) {
    DWORD ownSession = 0;
    DWORD session = 0;
    return ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) && ProcessIdToSessionId(processId, &session) &&
           session == ownSession;
}

// The TOKEN_USER of a process's token; empty when it cannot be read.
std::vector<BYTE> tokenUserOf(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken)) {
        return {};
    }
    common::UniqueHandle token(rawToken);
    DWORD size = 0;
    // Called without a buffer to learn the size; a failure that sets none leaves 0, which the
    // check below turns away.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size < sizeof(TOKEN_USER) || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    // The Sid inside points into this same buffer, so the bytes must stay where they are: moving
    // the vector keeps them, while a copy would still point into the original.
    return buffer;
}

// Another user's process on the same desktop session is not the product of this user.
bool isCallersUser(HANDLE process) {
    // Read once for the whole run. If that read fails it stays empty, and no process passes for
    // the caller's.
    static const std::vector<BYTE> ownUser = tokenUserOf(GetCurrentProcess());
    const std::vector<BYTE> user = tokenUserOf(process);
    return !ownUser.empty() && !user.empty() &&
           EqualSid(reinterpret_cast<const TOKEN_USER*>(ownUser.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
}

}  // namespace

ProcessTerminationCalls systemProcessTerminationCalls() {
    return ProcessTerminationCalls{findProcessIdsByName, endProductProcess, [](DWORD ms) { Sleep(ms); }, false};
}

void terminateProcessesByName(const std::wstring& name, const std::vector<std::wstring>& folders, int passes,
                              DWORD delayMs, const ProcessTerminationCalls& calls) {
    for (int pass = 0; pass < passes; ++pass) {
        bool endedAny = false;
        // Every match is tried: one that cannot be opened must not hide the user's own.
        for (const DWORD processId : calls.findProcessIds(name)) {
            // One that outlives its termination is named at the end; waiting again would not help.
            if (calls.endProcess(processId, folders) == ProcessEndResult::Ended) {
                endedAny = true;
            }
        }
        if (!endedAny) {
            return;
        }
        // Follows the last pass too when that one ended something. With 3 passes, a process that
        // comes back once is ended in the first and second, and the third finds none and returns.
        calls.sleep(delayMs);
    }
}

bool waitForOthersHoldingTheirFiles(const std::wstring& name, const std::vector<std::wstring>& folders, DWORD limitMs) {
    // One deadline for all of them: with a limit of 5000, a first process that takes 3000 leaves
    // the second at most 2000.
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    bool noneLeft = true;
    for (const DWORD processId : findProcessIdsByName(name)) {
        // This program cannot end while it waits here, so waiting for itself would use up the
        // whole limit.
        if (processId == GetCurrentProcessId()) {
            continue;
        }
        common::UniqueHandle process = openProductProcess(processId, folders, SYNCHRONIZE);
        if (!process) {
            continue;
        }
        const std::wstring image = imagePathOfProcess(process.get());
        if (GetFileAttributesW(toExtendedLengthPath(image).c_str()) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        // Past the deadline the unsigned difference would wrap to a huge value; 0 still asks
        // whether the process has ended.
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        LOG_DEBUG("Waiting for process " << processId << " to end: " << toNarrow(image));
        if (WaitForSingleObject(process.get(), left) != WAIT_OBJECT_0) {
            LOG_DEBUG("Process " << processId << " still runs: " << toNarrow(image));
            noneLeft = false;
        }
    }
    return noneLeft;
}

std::vector<DWORD> findProcessIdsByName(const std::wstring& name) {
    std::vector<DWORD> processIds;
    if (name.empty()) {
        return processIds;
    }
    common::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return processIds;
    }
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof(entry);
    if (!Process32FirstW(snapshot.get(), &entry)) {
        return processIds;
    }
    do {
        if (_wcsnicmp(entry.szExeFile, name.c_str(), MAX_PATH) == 0) {
            processIds.push_back(entry.th32ProcessID);
        }
    } while (Process32NextW(snapshot.get(), &entry));
    return processIds;
}

DWORD findProcessIdByName(const std::wstring& name) {
    const std::vector<DWORD> processIds = findProcessIdsByName(name);
    return processIds.empty() ? 0 : processIds.front();
}

common::UniqueHandle openProductProcess(DWORD processId, const std::vector<std::wstring>& folders, DWORD access) {
    return openProductProcess(processId, identitiesOfPaths(folders), access);
}

common::UniqueHandle openProductProcess(DWORD processId, const std::vector<FileIdentity>& folders, DWORD access,
                                        ProcessScope scope) {
    // The added right is what reading the image path and opening the token need; a process that
    // refuses any of the rights is not opened at all.
    common::UniqueHandle process(OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        return {};
    }
    // Asked by id, but the open handle keeps the id from passing to another process. The image
    // is placed by identity: a start through a mapped drive letter or an 8.3 name is no disguise.
    const bool callersOnly = scope == ProcessScope::CallersSession;
    if ((callersOnly && (!isInCallersSession(processId) || !isCallersUser(process.get()))) ||
        !isBelowAnyFolder(imagePathOfProcess(process.get()), folders)) {
        return {};
    }
    return process;
}

ProcessEndResult endProductProcess(DWORD processId, const std::vector<std::wstring>& folders) {
    common::UniqueHandle process = openProductProcess(processId, folders, PROCESS_TERMINATE | SYNCHRONIZE);
    if (!process) {
        LOG_DEBUG("Passed over process " << processId);
        return ProcessEndResult::PassedOver;
    }
    const std::string image = toNarrow(imagePathOfProcess(process.get()));
    TerminateProcess(process.get(), 0);
    // TerminateProcess returns before the process is gone, so the wait alone decides the result;
    // one that ended by itself in the meantime counts as ended too.
    if (WaitForSingleObject(process.get(), kExitWaitMs) != WAIT_OBJECT_0) {
        LOG_WARN("Process " << processId << " still runs: " << image);
        return ProcessEndResult::StillRunning;
    }
    LOG_INFO("Ended process " << processId << ": " << image);
    return ProcessEndResult::Ended;
}

std::vector<std::wstring> describeRunningProductProcesses(const std::vector<std::wstring>& names,
                                                          const std::vector<std::wstring>& folders) {
    std::vector<std::wstring> running;
    for (const std::wstring& name : names) {
        for (const DWORD processId : findProcessIdsByName(name)) {
            common::UniqueHandle process = openProductProcess(processId, folders, SYNCHRONIZE);
            // A zero wait only asks: an ended process can keep its id while a handle to it is
            // open, but is signaled then, so it is not reported.
            if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
                running.push_back(L"process " + std::to_wstring(processId) + L": " + imagePathOfProcess(process.get()));
            }
        }
    }
    return running;
}
