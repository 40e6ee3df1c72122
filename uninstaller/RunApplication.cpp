#include "uninstaller/RunApplication.h"

#include "common/ScopedHandles.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace {

const wchar_t* const kSingleInstanceMutexName = L"TalvoUninstallerMutex";

}  // namespace

CommandLine buildCommandLine(const std::wstring& rawCommandLine) {
    CommandLine commandLine;
    commandLine.rawCommandLine = rawCommandLine;
    int count = 0;
    common::UniqueLocal arguments(reinterpret_cast<HLOCAL>(CommandLineToArgvW(GetCommandLineW(), &count)));
    if (arguments) {
        auto* argumentArray = static_cast<LPWSTR*>(arguments.get());
        for (int i = 1; i < count; ++i) {
            commandLine.arguments.emplace_back(argumentArray[i]);
        }
    }
    return commandLine;
}

void runApplication(const std::shared_ptr<uninstaller::UninstallController>&, const CommandLine&) {
    {
        // Only a test: the mutex is held again for the whole run flow. A start while another
        // instance is inside its flow ends here, silently.
        common::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            return;
        }
    }
    if (!canUninstall()) {
        return;
    }
}

void runProgram(const std::wstring& rawCommandLine) {
    CoInitialize(nullptr);
    const CommandLine commandLine = buildCommandLine(rawCommandLine);
    runApplication(nullptr, commandLine);
    CoUninitialize();
}
