#pragma once

// What the dialog tests share: a running UI environment, a script that drives a modal dialog
// from inside its own message loop, a progress dialog with a worker's reports, simulated keys
// and mouse, the WinEvents a screen reader receives, and screen captures.

#include "dialogs/UninstallDialog.h"

#include <windows.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dialogtest {

// COM, DPI awareness, GDI+ and the string table, started once for the test program.
void ensureUiEnvironment();

// Runs its steps one per tick of a thread timer while a dialog's modal loop runs, starting
// once the dialog is shown. Timer messages come only when nothing else is queued, so each step
// sees everything the previous one caused already handled and painted. If the dialog is still open well after the last
// step, the script fails the test and ends the dialog with `abandonedResult`.
class ModalScript {
public:
    using Step = std::function<void()>;
    static constexpr INT_PTR abandonedResult = -2;

    ModalScript(std::function<HWND()> dialogWindow, std::vector<Step> steps);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    size_t stepsRun() const { return next; }

private:
    static void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD);
    void tick();

    std::function<HWND()> dialogWindow;
    std::vector<Step> steps;
    size_t next = 0;
    int idleTicks = 0;
    UINT_PTR timer = 0;
};

// A progress dialog, shown by `run` while the script's steps drive it.
class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override;

    INT_PTR run(std::vector<ModalScript::Step> steps);
    // Reports from a worker thread, as the controller does.
    void reportFromWorker(std::function<void(UninstallDialog&)> reports);

    std::shared_ptr<UninstallDialog> dialog;
};

// The WinEvents from `first` to `last` raised for this thread's windows, as a screen reader's
// hook receives them. They arrive through the message queue, so a script step sees those of
// the steps before it.
class WinEventRecorder {
public:
    struct Event {
        DWORD event;
        HWND window;
        LONG objectId;
        std::wstring name;  // the window's text when the hook received the event
    };

    WinEventRecorder(DWORD first, DWORD last);
    ~WinEventRecorder();
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;

    const std::vector<Event>& events() const { return recorded; }
    // The windows that `event` was raised for, in order.
    std::vector<HWND> windowsOf(DWORD event) const;
    void clear() { recorded.clear(); }

private:
    static void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG, DWORD, DWORD);

    HWINEVENTHOOK hook = nullptr;
    std::vector<Event> recorded;
};

// The live regions' announcements, in the order a screen reader hears them: each event's window
// and the name it had when the hook received the event.
class LiveRegionRecorder {
public:
    std::vector<WinEventRecorder::Event> announcements() const;

private:
    WinEventRecorder recorder{EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED};
};

// A window's text: what a screen reader reads as the name of our self-drawn controls.
std::wstring windowText(HWND window);
bool isVisible(HWND window);

// A key pressed and released on the window that has the focus, as the keyboard would deliver it.
void pressKey(WPARAM key);
void pressKeyOn(HWND window, WPARAM key);

// Real mouse input through the system: the cursor moves to a point of `window`'s client area.
void moveMouseTo(HWND window, POINT clientPoint);
void pressLeftButton();
void releaseLeftButton();

RECT windowRect(HWND window);
// `child`'s rectangle in the client coordinates of its parent.
RECT rectInParent(HWND child);
RECT clientRect(HWND window);
int widthOf(const RECT& rect);
int heightOf(const RECT& rect);

// The client area as it is on screen, or the whole window with its frame.
std::unique_ptr<Gdiplus::Bitmap> captureClient(HWND window);
std::unique_ptr<Gdiplus::Bitmap> captureWindow(HWND window);
COLORREF pixelAt(Gdiplus::Bitmap& bitmap, int x, int y);
// Whether some pixel of `area` has exactly `color`.
bool containsColor(Gdiplus::Bitmap& bitmap, const RECT& area, COLORREF color);

// Saves the window as "<name>.png" into the folder named by TALVO_SCREENSHOT_DIR, if it is set.
void saveScreenshot(HWND window, const std::wstring& name);

// Wine leaves the strip under a window's caption to the window manager unless its X11 driver
// is told not to decorate windows; the dialogs paint their own caption there. Tests that look
// at that strip run where windows are undecorated.
struct WineDisplaySettings {
    std::optional<DWORD> logPixels;  // the system DPI; unchanged when empty
    bool undecorated = true;
};

// Whether this program started with undecorated windows.
bool windowsAreUndecorated();
// Whether this program is a child started by runInChildProcess.
bool isChildProcess();

// Runs the tests matching `filter` in a new copy of this program that starts with `settings`
// in the prefix's registry, and puts the previous settings back afterwards. The child's exit
// code; its output goes to this program's output.
DWORD runInChildProcess(const std::wstring& filter, const WineDisplaySettings& settings);

// For tests that need undecorated windows: false when this program has them and the test can
// go on; otherwise the current test has just run in an undecorated child (its result checked)
// and the caller returns.
bool ranInUndecoratedChild();

// The width GDI+ gives a button caption, as the buttons measure it.
float captionWidth(const std::wstring& caption, int fontSize);

}  // namespace dialogtest
