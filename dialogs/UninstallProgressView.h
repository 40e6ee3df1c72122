#pragma once

namespace uninstaller {

// What the controller needs of the progress dialog: two posts to its window, safe from any
// thread.
class UninstallProgressView {
public:
    virtual ~UninstallProgressView() = default;
    virtual void postProgress(int percent) = 0;
    virtual void postFinished() = 0;
};

}  // namespace uninstaller
