#pragma once

#include "uninstaller/profiles/UserProfile.h"
#include "uninstaller/removal/IUninstall.h"
#include "uninstaller/removal/ProcessTermination.h"

#include <string>
#include <vector>

namespace uninstaller {

// Removes the exe installation of one user, the given profile's: the Run value first, then the client's processes,
// its registry entries, its application-data folders and its shortcuts. The uninstall entry,
// the installation's only mark, goes last and only when nothing else is left, so that a run
// that is cut off or blocked half-way is finished by the next one. No step stops the others.
class ExeUninstall : public IUninstall {
public:
    // The profile must outlive the uninstall.
    explicit ExeUninstall(const profiles::UserProfile& profile);
    ExeUninstall(const profiles::UserProfile& profile, ProcessTerminationCalls processCalls);

    void uninstall(const UninstallThreadParams& params) override;

    // For a run as administrator on any user's profile: every folder on the way to an item, from
    // the profile folder down, is opened without following links, since the user can make any
    // of them a link to a system folder; an item behind a link, or outside the profile folder,
    // is left with a Warn line and counts as left behind. The client's processes are those of
    // any user and session whose image lies in the profile's folders.
    void runForAnyProfile() { forAnyProfile_ = true; }
    ProcessScope processScope() const {
        return forAnyProfile_ ? ProcessScope::AnySession : ProcessScope::CallersSession;
    }
    const std::vector<std::wstring>& itemsLeftAtLinks() const { return itemsLeftAtLinks_; }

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
    bool isReachableBelowProfile(const std::wstring& item);

    const profiles::UserProfile& profile_;
    ProcessTerminationCalls processCalls_;
    bool forAnyProfile_ = false;
    std::vector<std::wstring> itemsLeftAtLinks_;
};

}  // namespace uninstaller
