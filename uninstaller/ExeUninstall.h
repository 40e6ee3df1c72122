#pragma once

#include "uninstaller/IUninstall.h"
#include "uninstaller/ProcessTermination.h"

#include <string>

namespace uninstaller {

// Removes the per-user exe installation: stops the client's processes, cleans its registry
// entries, removes its application-data folders and its shortcuts. No step can fail the
// uninstall; whatever cannot be removed is skipped.
class ExeUninstall : public IUninstall {
public:
    ExeUninstall();
    explicit ExeUninstall(ProcessTerminationCalls processCalls);

    void uninstall(const UninstallThreadParams& params) override;

    void stopProcesses();
    void cleanRegistry();
    void removeAppDataFolders();
    void removeShortcuts();
    void removeFolder(const std::wstring& path);

private:
    ProcessTerminationCalls processCalls_;
};

}  // namespace uninstaller
