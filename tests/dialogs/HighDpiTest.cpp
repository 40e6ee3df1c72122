// The system DPI is read once per process, so the 144 DPI checks run in a child copy of this
// test program started while the prefix's LogPixels is 144.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/DpiUtils.h"

#include <gtest/gtest.h>


namespace {

using dialogtest::ModalScript;

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

// The HighDpiChild tests skip themselves unless both conditions hold, so a plain run of the
// program does not compare 144 DPI sizes with a dialog laid out at another scale.
bool isHighDpiChild() { return dialogtest::isChildProcess() && dialogtest::windowsAreUndecorated(); }

TEST(HighDpi, DialogsAreScaledByOneAndAHalfAt144Dpi) {
    if (dialogtest::isChildProcess()) {
        GTEST_SKIP() << "this is the child";
    }
    // The filter names the HighDpiChild suite alone, so the child does not run this test again. A
    // result other than 0 from the child fails the test here.
    EXPECT_EQ(dialogtest::runInChildProcess(L"HighDpiChild.*", dialogtest::WineDisplaySettings{144, true}), 0u)
        << "see the child's output above";
}

TEST(HighDpiChild, ConfirmDialogIs600By282) {
    if (!isHighDpiChild()) {
        GTEST_SKIP() << "runs only in the child started at 144 DPI";
    }
    dialogtest::ensureUiEnvironment();
    // The two variants differ in explanation and action caption as well as in the flag, yet must
    // come out at the same outer size.
    for (bool isExeInstall : {true, false}) {
        ConfirmDialog dialog(ConfirmDialogParams{
            text(isExeInstall ? "UninstallConfirmContent" : "UninstallConfirmContentMSI"),
            text(isExeInstall ? "UninstallButtonText" : "OpenControlPanelButtonText"), isExeInstall});
        ModalScript script([&dialog] { return dialog.hwnd(); },
                           {[&] {
                                using namespace dialogtest;
                                // Checked first because every number below holds at 144 DPI only.
                                // A failed ASSERT returns from this lambda, not from the test, and
                                // Escape is pressed by a separate step.
                                ASSERT_EQ(DpiUtils::getDpiForWindow(dialog.hwnd()), 144);
                                const RECT window = windowRect(dialog.hwnd());
                                // 144 / 96 is 1.5, so 600 by 282 pixels stands for 400 by 188 at
                                // 96 DPI, and the 48 pixel caption below for 32.
                                EXPECT_EQ(widthOf(window), 600);
                                EXPECT_EQ(heightOf(window), 282);
                                EXPECT_EQ(dialog.caption()->getHeight(), 48);
                                const RECT client = clientRect(dialog.hwnd());
                                const RECT cancel = rectInParent(dialog.cancelButtonWindow());
                                const RECT action = rectInParent(dialog.actionButtonWindow());
                                EXPECT_EQ(client.right - cancel.right, 30);
                                // The one distance that depends on the variant: 20 units at 96 DPI
                                // become 30 pixels with isExeInstall, 10 units become 15 without
                                // it.
                                EXPECT_EQ(client.bottom - cancel.bottom, isExeInstall ? 30 : 15);
                                EXPECT_EQ(cancel.left - action.right, 12);
                                EXPECT_EQ(heightOf(cancel), 48);
                                saveScreenshot(dialog.hwnd(), isExeInstall ? L"confirm-exe-144" : L"confirm-msi-144");
                            },
                            [] { dialogtest::pressKey(VK_ESCAPE); }});
        // DoModal returns only once the dialog is closed, so the script has to exist before this
        // call. Escape must end it as a cancel.
        EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    }
}

TEST(HighDpiChild, ProgressDialogIs624By411) {
    if (!isHighDpiChild()) {
        GTEST_SKIP() << "runs only in the child started at 144 DPI";
    }
    dialogtest::ensureUiEnvironment();
    auto dialog = std::make_shared<UninstallDialog>();
    // Posted before DoModal is called, so the value is already waiting when the dialog opens.
    dialog->postProgress(40);
    ModalScript script([&dialog] { return dialog->hwnd(); },
                       {[&] {
                            using namespace dialogtest;
                            const RECT window = windowRect(dialog->hwnd());
                            // The same factor of 1.5: the window is 416 by 274 at 96 DPI, and the
                            // bar below lies at 20, 244 and measures 366 by 4.
                            EXPECT_EQ(widthOf(window), 624);
                            EXPECT_EQ(heightOf(window), 411);
                            const RECT bar = rectInParent(dialog->progressBarWindow());
                            EXPECT_EQ(bar.left, 30);
                            EXPECT_EQ(bar.top, 366);
                            EXPECT_EQ(widthOf(bar), 549);
                            EXPECT_EQ(heightOf(bar), 6);
                            saveScreenshot(dialog->hwnd(), L"progress-running-144");
                            // Ends the running state so that the next step can capture the
                            // finished one. It also decides the result: Escape after this yields
                            // IDOK.
                            dialog->postFinished();
                        },
                        [&] {
                            dialogtest::saveScreenshot(dialog->hwnd(), L"progress-finished-144");
                            dialogtest::pressKey(VK_ESCAPE);
                        }});
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
}

}  // namespace
