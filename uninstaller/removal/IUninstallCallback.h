#pragma once

namespace uninstaller {

// How an uninstall reports to whoever watches it. Observers are held by weak reference and
// never deleted through this interface.
class IUninstallCallback {
public:
    virtual void onProgress(int percent) = 0;
    // The uninstall has finished and emptied the folder that holds the running program's own
    // file, all but that file.
    virtual void onSelfRemovalRequired() = 0;

protected:
    ~IUninstallCallback() = default;
};

}  // namespace uninstaller
