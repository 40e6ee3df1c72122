#include "tests/support/UnixLinks.h"

#include "common/ScopedHandles.h"

#include <windows.h>

namespace testing_support {

bool createUnixSymlink(const std::wstring& folder, const std::wstring& target, const std::wstring& name) {
    std::wstring commandLine = L"ln -s " + target + L" " + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        return false;
    }
    common::UniqueHandle processHandle(process.hProcess);
    common::UniqueHandle threadHandle(process.hThread);
    // A Unix program started this way gives no handle to wait on that tells its end.
    const std::wstring link = folder + L"\\" + name;
    for (int attempt = 0; attempt < 200; ++attempt) {
        WIN32_FIND_DATAW entry{};
        common::UniqueFindHandle found(FindFirstFileW(link.c_str(), &entry));
        if (found) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

}  // namespace testing_support
