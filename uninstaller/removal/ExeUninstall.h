#pragma once

#include "uninstaller/removal/IUninstall.h"
#include "uninstaller/removal/ProcessTermination.h"

#include <string>
#include <vector>

namespace uninstaller {

// Removes the per-user exe installation: the Run value first, then the client's processes,
// its registry entries, its application-data folders and its shortcuts. The uninstall entry,
// the installation's only mark, goes last and only when nothing else is left, so that a run
// that is cut off or blocked half-way is finished by the next one. No step stops the others.
class ExeUninstall : public IUninstall {
public:
    ExeUninstall();
    explicit ExeUninstall(ProcessTerminationCalls processCalls);

    void uninstall(const UninstallThreadParams& params) override;

    void removeRunValue();
    void stopProcesses();
    void cleanRegistry();
    void removeAppDataFolders();
    void removeShortcuts();
    void removeFolder(const std::wstring& path);
    // Removes the uninstall entry and asks for self-removal when the steps left nothing;
    // otherwise names what is left and keeps the entry and the program. True when finished.
    bool finishOrKeepUninstallEntry();

private:
    void keepNativeClientKeyForUserMsi();
    void removeFilesOfEndedHandingOverProgram();

    ProcessTerminationCalls processCalls_;
};

}  // namespace uninstaller
