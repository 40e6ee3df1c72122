#pragma once

#include "common/FileIdentity.h"
#include "uninstaller/profiles/UserProfile.h"

#include <windows.h>

#include <string>
#include <vector>

// Files that the uninstall leaves for their owners, told by identity and not by path text, so
// that a start through a mapped drive letter, an 8.3 name or a "\\?\" path finds them as well:
// the running program's own file, the file of the program that handed over to it, and the
// run's own log file. Neither they nor the folders on their way count as left behind.
class KeptFiles {
public:
    // A file that cannot be opened is not kept: there is nothing of it to keep.
    void add(const std::wstring& path);
    bool empty() const { return files_.empty(); }

    // Whether the file found at `path`, `size` bytes long, is one of them. Only a file of a
    // kept size is opened.
    bool holds(const std::wstring& path, ULONGLONG size) const;

    // Whether `path` names one of them, whatever its size.
    bool holdsPath(const std::wstring& path) const;

    // Whether `folder` lies on the way to one of them.
    bool leadsToOne(const std::wstring& folder) const;

private:
    struct Kept {
        FileIdentity identity;
        ULONGLONG size = 0;
    };
    std::vector<Kept> files_;
    std::vector<FileIdentity> foldersOnTheWay_;
};

namespace uninstaller {

// The kept files of this run: its own file, the file of the program that handed over to it
// while that program still runs, and the log file it writes.
KeptFiles keptFilesOfThisRun();

// Whether `path` lies below one of the user's product folders, by identity.
bool isInsideProductFolder(const profiles::UserProfile& profile, const std::wstring& path);

}  // namespace uninstaller
