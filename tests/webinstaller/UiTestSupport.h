#pragma once

// What the control tests share: a running UI environment, the captured log, a visible host
// window that stands in for a dialog, and pixel reading.

#include "webinstaller/ColorScheme.h"
#include "windowing/WindowImpl.h"

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace uitest {

// Starts GDI+, DPI awareness and COM once for the test program, and captures the log.
void ensureUiEnvironment();

// Message texts logged at `level` since the last clearLog(), after the logging thread caught up.
std::vector<std::string> loggedMessages(int level);
void clearLog();

// Runs what is queued for this thread's windows, painting included.
void pumpMessages();

// A top-level window standing in for a dialog: it records the keys and focus it receives
// and paints what `paintContent` draws onto black, through a back buffer.
class HostWindow : public windowing::WindowImpl<HostWindow> {
public:
    static constexpr const wchar_t* windowClassName = L"TalvoTestHost";
    static windowing::MessageMap<HostWindow> messageMap();

    HostWindow(int width, int height);

    // Forgets what earlier tests recorded and drew.
    void reset();

    std::function<void(Gdiplus::Graphics&)> paintContent;
    std::vector<WPARAM> keysDown;
    std::vector<WPARAM> keysUp;
    int focusCount = 0;

private:
    LRESULT onKeyDown(UINT, WPARAM key, LPARAM, bool&);
    LRESULT onKeyUp(UINT, WPARAM key, LPARAM, bool&);
    LRESULT onSetFocus(UINT, WPARAM, LPARAM, bool&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, bool&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, bool&);
};

ArgbColor pixelAt(Gdiplus::Bitmap& bitmap, int x, int y);
// The colour of one pixel of a window as it is on screen (its client area).
COLORREF windowPixel(HWND window, int x, int y);

// A fixture with the environment running, an empty log and a shown host window. The host is
// made once for the whole program: without a window manager, Wine takes seconds to destroy a
// shown top-level window.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HostWindow* host = nullptr;
};

}  // namespace uitest
