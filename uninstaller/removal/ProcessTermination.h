#pragma once

#include "common/FileIdentity.h"
#include "common/ScopedHandles.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Which processes may be the product's: a user's own run looks only at its own user's processes
// in its own session; a run for every profile at every process, told by where its image lies.
enum class ProcessScope { CallersSession, AnySession };

// What became of one process that matched by image name.
enum class ProcessEndResult {
    Ended,         // the product's own, in this session: terminated and gone
    PassedOver,    // not opened, another session's, or its image lies outside the product's folders
    StillRunning,  // terminated, but not gone within the wait
};

// The system calls that stopping processes is made of; tests replace them to see every
// decision without starting processes or waiting.
struct ProcessTerminationCalls {
    std::function<std::vector<DWORD>(const std::wstring& name)> findProcessIds;
    std::function<ProcessEndResult(DWORD processId, const std::vector<std::wstring>& folders)> endProcess;
    std::function<void(DWORD milliseconds)> sleep;
    // Set by tests that replace the calls: the uninstall then ends no real process by any other way.
    bool injected = true;
};

ProcessTerminationCalls systemProcessTerminationCalls();

// Ends every process of this image name that runs from one of `folders` in the caller's
// session. Each pass ends all matches of one snapshot and waits for them to be gone; after a
// pass that ended one, another follows `delayMs` later, at most `passes` in all, so that a
// process that restarts itself is caught. A pass that ends none is the last.
void terminateProcessesByName(const std::wstring& name, const std::vector<std::wstring>& folders, int passes,
                              DWORD delayMs, const ProcessTerminationCalls& calls);

// Waits, at most `limitMs` in all, for every other process of this image name that runs in
// this session from one of `folders` while its image file is still in place: a program that
// handed over to this one ends right after the start, and until then its file keeps its folder.
// One whose file was moved away holds nothing there and is not waited for; nothing is ended.
// True when none is left running.
bool waitForOthersHoldingTheirFiles(const std::wstring& name, const std::vector<std::wstring>& folders, DWORD limitMs);

// Every process whose image name matches without case, from one snapshot.
std::vector<DWORD> findProcessIdsByName(const std::wstring& name);

// The first such process, or 0.
DWORD findProcessIdByName(const std::wstring& name);

// Opens the process by id with `access` and checks on that handle that it runs in the caller's
// session from an image inside one of `folders`; an empty handle otherwise. While the handle is
// held, the id cannot pass to another process.
common::UniqueHandle openProductProcess(DWORD processId, const std::vector<std::wstring>& folders, DWORD access);
// The same with the folders' identities read once by the caller; the process must also run as
// the caller's user, unless `scope` takes any session.
common::UniqueHandle openProductProcess(DWORD processId, const std::vector<FileIdentity>& folders, DWORD access,
                                        ProcessScope scope = ProcessScope::CallersSession);

// The full path of a process's image, as the system names it; empty when it cannot be read.
std::wstring imagePathOfProcess(HANDLE process);

// Terminates the process when openProductProcess accepts it, and waits a bounded time until it
// is gone, so that its files are free.
ProcessEndResult endProductProcess(DWORD processId, const std::vector<std::wstring>& folders);

// The processes of these image names that still run from `folders` in this session, each as
// "process <id>: <image path>".
std::vector<std::wstring> describeRunningProductProcesses(const std::vector<std::wstring>& names,
                                                          const std::vector<std::wstring>& folders);
