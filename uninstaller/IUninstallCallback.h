#pragma once

namespace uninstaller {

// How an uninstall reports to whoever watches it. Observers are held by weak reference and
// never deleted through this interface.
class IUninstallCallback {
public:
    virtual void onProgress(int percent) = 0;
    // The uninstall is removing a folder that holds the running program's own file.
    virtual void onSelfRemovalRequired() = 0;

protected:
    ~IUninstallCallback() = default;
};

}  // namespace uninstaller
