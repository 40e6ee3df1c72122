/*
 * Tells whether the process that started this one is a copy handing its run over. The parent's id
 * comes from a process snapshot, and the opened parent must pass tests of start time, file name
 * and file identity; failing one gives the empty result. That result is kept for later calls,
 * while whether the program still runs is asked afresh.
 */
#include "uninstaller/removal/HandingOverProgram.h"

#include "common/FileIdentity.h"
#include "common/PathUtils.h"
#include "common/StringUtils.h"
#include "uninstaller/removal/ProcessTermination.h"

#include <tlhelp32.h>

namespace uninstaller {

namespace {

DWORD parentProcessId() {
    common::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!snapshot || !Process32FirstW(snapshot.get(), &entry)) {
        return 0;
    }
    do {
        if (entry.th32ProcessID == GetCurrentProcessId()) {
            return entry.th32ParentProcessID;
        }
    } while (Process32NextW(snapshot.get(), &entry));
    return 0;
}

ULONGLONG creationTimeOf(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    // Joined into one number so that times compare directly: high 1 and low 5 give 4294967301.
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

HandingOverProgram findHandingOverProgram() {
    HandingOverProgram program;
    const DWORD parentId = parentProcessId();
    if (parentId == 0) {
        return program;
    }
    common::UniqueHandle parent(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId));
    if (!parent) {
        return program;
    }
    // A parent that ended before this run began left its id free for any later process.
    const ULONGLONG parentCreated = creationTimeOf(parent.get());
    // Time 0 means a failed query; if only this process's query fails, the parent's time is above
    // 0 and is refused too.
    if (parentCreated == 0 || parentCreated > creationTimeOf(GetCurrentProcess())) {
        return program;
    }
    const std::wstring own = getModulePath();
    const std::wstring image = imagePathOfProcess(parent.get());
    // A parent running this very file is no hand-over; it must be a separate file of the same
    // name, ignoring case.
    if (image.empty() || compareIgnoreCase(getFileName(image), getFileName(own)) != 0 || isSameFile(image, own)) {
        return program;
    }
    program.processId = parentId;
    program.process = std::move(parent);
    program.imagePath = image;
    return program;
}

}  // namespace

const HandingOverProgram& handingOverProgram() {
    static const HandingOverProgram program = findHandingOverProgram();
    return program;
}

bool isHandingOverProgramRunning() {
    const HandingOverProgram& program = handingOverProgram();
    // The zero timeout only polls: WAIT_TIMEOUT means the process has not ended.
    return program.process && WaitForSingleObject(program.process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace uninstaller
