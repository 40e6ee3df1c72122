// Both dialogs switch to the system colours when High Contrast is turned on while they are open,
// and back when it is turned off, told only by the messages Windows sends on such a change.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "../webinstaller/HighContrastPalettes.h"
#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"

#include <gtest/gtest.h>

namespace {

using dialogtest::ModalScript;
using highcontrast::Palette;

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

COLORREF systemColor(int index) { return GetSysColor(index); }

// Turns the theme on or off (or changes its colours) and tells the dialog as Windows would.
void changeTheme(HWND dialog, const Palette* palette, UINT message) {
    if (palette != nullptr) {
        highcontrast::setSystemColors(palette->colors);
    }
    highcontrast::setHighContrast(palette != nullptr);
    SendMessageW(dialog, message, message == WM_SETTINGCHANGE ? SPI_SETHIGHCONTRAST : 0, 0);
}

// The row of a focused button where its dotted focus rectangle runs.
RECT focusRectangleRow(HWND button) {
    const RECT rect = dialogtest::rectInParent(button);
    return RECT{rect.left + 10, rect.top + 4, rect.right - 10, rect.top + 5};
}

// What Windows sends when the window moves to a monitor of another scale.
void changeDpi(HWND dialog, int dpi, SIZE sizeAt96) {
    const RECT window = dialogtest::windowRect(dialog);
    const RECT suggested{window.left, window.top, window.left + MulDiv(sizeAt96.cx, dpi, 96),
                         window.top + MulDiv(sizeAt96.cy, dpi, 96)};
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

class HighContrastDialogTest : public ::testing::Test {
protected:
    void SetUp() override { dialogtest::ensureUiEnvironment(); }

    highcontrast::SystemColorsRestorer restorer;
};

TEST_F(HighContrastDialogTest, ConfirmDialogFollowsTheThemeWhileOpen) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    using namespace dialogtest;
    ConfirmDialog dialog(ConfirmDialogParams{text("UninstallConfirmContent"), text("UninstallButtonText"), true});
    const RECT heading{18, 47, 380, 67};
    const POINT emptySpot{5, 120};
    auto expectHighContrast = [&](const char* theme) {
        auto picture = captureClient(dialog.hwnd());
        EXPECT_EQ(pixelAt(*picture, emptySpot.x, emptySpot.y), systemColor(COLOR_WINDOW)) << theme;
        EXPECT_TRUE(containsColor(*picture, heading, systemColor(COLOR_WINDOWTEXT))) << theme;
        EXPECT_FALSE(containsColor(*picture, heading, RGB(0xF9, 0xF9, 0xF9))) << theme;
        EXPECT_TRUE(containsColor(*picture, focusRectangleRow(dialog.actionButtonWindow()),
                                  systemColor(COLOR_BTNTEXT)))
            << theme << ": the focused action button shows its focus rectangle";
        const RECT cancel = rectInParent(dialog.cancelButtonWindow());
        EXPECT_TRUE(containsColor(*picture, cancel, systemColor(COLOR_BTNTEXT))) << theme;
        EXPECT_FALSE(containsColor(*picture, cancel, RGB(0x95, 0x95, 0x95))) << theme << ": no grey outline";
        const RECT caption{0, 0, clientRect(dialog.hwnd()).right, dialog.caption()->getHeight()};
        EXPECT_TRUE(containsColor(*picture, caption, systemColor(COLOR_WINDOWTEXT)) ||
                    containsColor(*picture, caption, systemColor(COLOR_GRAYTEXT)))
            << theme << ": caption title";
    };
    auto expectStandard = [&] {
        auto picture = captureClient(dialog.hwnd());
        EXPECT_EQ(pixelAt(*picture, emptySpot.x, emptySpot.y), RGB(0, 0, 0));
        EXPECT_TRUE(containsColor(*picture, heading, RGB(0xF9, 0xF9, 0xF9)));
    };
    ModalScript script(
        [&dialog] { return dialog.hwnd(); },
        {[&] {
             expectStandard();
             changeTheme(dialog.hwnd(), &highcontrast::whitePalette, WM_SETTINGCHANGE);
         },
         [&] {
             expectHighContrast("white");
             saveScreenshot(dialog.hwnd(), L"confirm-high-contrast-white");
             moveMouseTo(dialog.hwnd(), POINT{(rectInParent(dialog.cancelButtonWindow()).left +
                                               rectInParent(dialog.cancelButtonWindow()).right) / 2,
                                              rectInParent(dialog.cancelButtonWindow()).top + 16});
             // What the system reports once the mouse has rested there for the hover time.
             SendMessageW(dialog.cancelButtonWindow(), WM_MOUSEHOVER, 0, 0);
         },
         [&] {
             auto picture = captureClient(dialog.hwnd());
             EXPECT_TRUE(containsColor(*picture, rectInParent(dialog.cancelButtonWindow()),
                                       systemColor(COLOR_HIGHLIGHT)))
                 << "the hovered Cancel takes the selection colours";
             saveScreenshot(dialog.hwnd(), L"confirm-high-contrast-white-hover");
             moveMouseTo(dialog.hwnd(), emptySpot);
             changeTheme(dialog.hwnd(), &highcontrast::blackPalette, WM_THEMECHANGED);
         },
         [&] {
             expectHighContrast("black");
             saveScreenshot(dialog.hwnd(), L"confirm-high-contrast-black");
             changeTheme(dialog.hwnd(), nullptr, WM_THEMECHANGED);
         },
         [&] {
             expectStandard();
             pressKey(VK_ESCAPE);
         }});
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(script.stepsRun(), 5u);
}

TEST_F(HighContrastDialogTest, ProgressDialogDropsGlowAndTintUnderHighContrast) {
    using namespace dialogtest;
    auto dialog = std::make_shared<UninstallDialog>();
    dialog->postProgress(40);
    const POINT glowSpot{200, 20};
    const RECT artwork{260, 32, 360, 132};
    auto expectHighContrastRunning = [&](const char* theme) {
        auto picture = captureClient(dialog->hwnd());
        EXPECT_EQ(pixelAt(*picture, glowSpot.x, glowSpot.y), systemColor(COLOR_WINDOW)) << theme << ": no glow";
        EXPECT_EQ(pixelAt(*picture, 200, 140), systemColor(COLOR_WINDOW)) << theme << ": no glow";
        EXPECT_TRUE(containsColor(*picture, artwork, systemColor(COLOR_WINDOWTEXT))) << theme << ": artwork ink";
        EXPECT_TRUE(containsColor(*picture, RECT{18, 160, 398, 184}, systemColor(COLOR_WINDOWTEXT))) << theme;
        EXPECT_TRUE(containsColor(*picture, RECT{18, 210, 398, 234}, systemColor(COLOR_WINDOWTEXT))) << theme;
        const RECT bar = rectInParent(dialog->progressBarWindow());
        EXPECT_EQ(pixelAt(*picture, bar.left + 40, bar.top + 1), systemColor(COLOR_HIGHLIGHT)) << theme << ": fill";
        EXPECT_EQ(pixelAt(*picture, bar.left + 300, bar.top), systemColor(COLOR_WINDOWTEXT)) << theme << ": track";
    };
    ModalScript script(
        [&dialog] { return dialog->hwnd(); },
        {[&] {
             auto picture = captureClient(dialog->hwnd());
             EXPECT_NE(pixelAt(*picture, glowSpot.x, glowSpot.y), RGB(0, 0, 0)) << "the glow shows";
             changeTheme(dialog->hwnd(), &highcontrast::whitePalette, WM_SETTINGCHANGE);
         },
         [&] {
             expectHighContrastRunning("white");
             saveScreenshot(dialog->hwnd(), L"progress-running-high-contrast-white");
             changeTheme(dialog->hwnd(), &highcontrast::blackPalette, WM_THEMECHANGED);
         },
         [&] {
             expectHighContrastRunning("black");
             saveScreenshot(dialog->hwnd(), L"progress-running-high-contrast-black");
             dialog->postFinished();
         },
         [&] {
             auto picture = captureClient(dialog->hwnd());
             EXPECT_EQ(pixelAt(*picture, 200, 140), systemColor(COLOR_WINDOW)) << "no glow";
             EXPECT_TRUE(containsColor(*picture, focusRectangleRow(dialog->doneButtonWindow()),
                                       systemColor(COLOR_BTNTEXT)))
                 << "Done shows its focus rectangle";
             saveScreenshot(dialog->hwnd(), L"progress-finished-high-contrast-black");
             changeTheme(dialog->hwnd(), &highcontrast::whitePalette, WM_SYSCOLORCHANGE);
         },
         [&] {
             auto picture = captureClient(dialog->hwnd());
             EXPECT_EQ(pixelAt(*picture, 200, 140), RGB(255, 255, 255));
             EXPECT_TRUE(containsColor(*picture, focusRectangleRow(dialog->doneButtonWindow()), RGB(0, 0, 0)));
             saveScreenshot(dialog->hwnd(), L"progress-finished-high-contrast-white");
             changeTheme(dialog->hwnd(), nullptr, WM_SETTINGCHANGE);
         },
         [&] {
             auto picture = captureClient(dialog->hwnd());
             EXPECT_NE(pixelAt(*picture, glowSpot.x, glowSpot.y), RGB(0, 0, 0)) << "the glow is back";
             pressKey(VK_ESCAPE);
         }});
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
    EXPECT_EQ(script.stepsRun(), 6u);
}

TEST_F(HighContrastDialogTest, ControlsMadeAnewForAnotherDpiKeepTheSystemColours) {
    using namespace dialogtest;
    ConfirmDialog confirm(ConfirmDialogParams{text("UninstallConfirmContent"), text("UninstallButtonText"), true});
    ModalScript confirmScript(
        [&confirm] { return confirm.hwnd(); },
        {[&] { changeTheme(confirm.hwnd(), &highcontrast::whitePalette, WM_SETTINGCHANGE); },
         [&] { changeDpi(confirm.hwnd(), 144, SIZE{400, 188}); },
         [&] {
             auto picture = captureClient(confirm.hwnd());
             EXPECT_EQ(pixelAt(*picture, 8, 180), systemColor(COLOR_WINDOW));
             const RECT heading{27, 70, 570, 100};
             EXPECT_TRUE(containsColor(*picture, heading, systemColor(COLOR_WINDOWTEXT)));
             EXPECT_FALSE(containsColor(*picture, heading, RGB(0xF9, 0xF9, 0xF9)));
             EXPECT_FALSE(containsColor(*picture, rectInParent(confirm.cancelButtonWindow()), RGB(0x95, 0x95, 0x95)));
             pressKey(VK_ESCAPE);
         }});
    EXPECT_EQ(confirm.DoModal(nullptr), IDCANCEL);

    auto progress = std::make_shared<UninstallDialog>();
    progress->postProgress(40);
    ModalScript progressScript(
        [&progress] { return progress->hwnd(); },
        {[&] { changeDpi(progress->hwnd(), 144, SIZE{416, 274}); },
         [&] {
             auto picture = captureClient(progress->hwnd());
             EXPECT_EQ(pixelAt(*picture, 300, 30), systemColor(COLOR_WINDOW)) << "no glow";
             const RECT bar = rectInParent(progress->progressBarWindow());
             EXPECT_EQ(pixelAt(*picture, bar.left + 60, bar.top + 2), systemColor(COLOR_HIGHLIGHT));
             progress->postFinished();
         },
         [&] {
             auto picture = captureClient(progress->hwnd());
             EXPECT_TRUE(containsColor(*picture, focusRectangleRow(progress->doneButtonWindow()),
                                       systemColor(COLOR_BTNTEXT)));
             EXPECT_FALSE(containsColor(*picture, rectInParent(progress->doneButtonWindow()),
                                        RGB(0xF9, 0xF9, 0xF9)));
             pressKey(VK_ESCAPE);
         }});
    EXPECT_EQ(progress->DoModal(nullptr), IDOK);
}

}  // namespace
