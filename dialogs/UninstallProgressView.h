#pragma once

namespace uninstaller {

// What the controller needs of the progress dialog: posts to its window, safe from any thread.
// A run ends with exactly one of postFinished and postIncomplete.
class UninstallProgressView {
public:
    virtual ~UninstallProgressView() = default;
    virtual void postProgress(int percent) = 0;
    virtual void postFinished() = 0;
    // The steps ended with items of the product left behind; the program, its folder and the
    // uninstall entry stay for another run.
    virtual void postIncomplete() = 0;
};

}  // namespace uninstaller
