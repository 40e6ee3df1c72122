/*
 * Opens real confirmation dialogs and drives them with simulated keys and mouse input, checking
 * focus, results, geometry and pixels. DoModal blocks the test body, so the tests hand run() a
 * list of steps that a timer executes one per tick inside the modal loop. A step therefore often
 * checks what the previous step's input caused and then issues the next input. Ways of closing,
 * mouse slips and the two layouts come from case tables. Several tests that look at the caption
 * strip call ranInUndecoratedChild() first and return at once when it reports that a child process
 * did the work.
 */
#include "dialogs/ConfirmDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/DpiUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using dialogtest::ModalScript;
using Step = ModalScript::Step;

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

ConfirmDialogParams exeParams() { return {text("UninstallConfirmContent"), text("UninstallButtonText"), true}; }

ConfirmDialogParams msiParams() {
    return {text("UninstallConfirmContentMSI"), text("OpenControlPanelButtonText"), false};
}

using dialogtest::windowText;

POINT centreOf(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The middle of the caption's close part, in the dialog's client coordinates.
POINT closePartCentre(const ConfirmDialog& dialog) {
    return centreOf(dialog.caption()->partRect(CaptionBar::ClosePart));
}

// Finds the largest single channel value in the area, right and bottom excluded. Drawn text and
// glyphs have smoothed edges, so tests ask for a bright enough pixel instead of an exact colour.
// An empty area gives 0.
int brightestChannel(Gdiplus::Bitmap& picture, const RECT& area) {
    int brightest = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF color = dialogtest::pixelAt(picture, x, y);
            brightest = std::max({brightest, static_cast<int>(GetRValue(color)), static_cast<int>(GetGValue(color)),
                                  static_cast<int>(GetBValue(color))});
        }
    }
    return brightest;
}

class ConfirmDialogTest : public ::testing::Test {
protected:
    // Runs before every test, but the environment itself is only built on the first call.
    void SetUp() override { dialogtest::ensureUiEnvironment(); }

    // Blocks until the dialog ends and returns its result. The script has to exist before DoModal,
    // because nothing after that call runs while the dialog is open. It gets a function for the
    // window instead of a handle, as there may be no window yet at this point.
    INT_PTR run(ConfirmDialog& dialog, std::vector<Step> steps) {
        ModalScript script([&dialog] { return dialog.hwnd(); }, std::move(steps));
        return dialog.DoModal(nullptr);
    }
};

TEST_F(ConfirmDialogTest, OpensWithTheActionButtonFocusedAndNamedForTheWholeDialog) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    ConfirmDialog dialog(exeParams());
    const INT_PTR result = run(dialog, {[&] {
                                            EXPECT_EQ(GetFocus(), dialog.actionButtonWindow());
                                            // Until the focus has moved, the action button's
                                            // window text carries title, question and caption,
                                            // joined by commas; the tab test below sees it cut
                                            // down to the caption.
                                            EXPECT_EQ(windowText(dialog.actionButtonWindow()),
                                                      L"Uninstall Talvo,Do you want to uninstall Talvo?,Uninstall");
                                            EXPECT_EQ(windowText(dialog.cancelButtonWindow()), L"Cancel");
                                            EXPECT_EQ(windowText(dialog.hwnd()), L"Talvo");
                                            dialogtest::saveScreenshot(dialog.hwnd(), L"confirm-exe");
                                        },
                                        [] { dialogtest::pressKey(VK_ESCAPE); }});
    EXPECT_EQ(result, IDCANCEL);
}

// One way of closing the dialog and the result it must give. The steps are built by a function
// because the table exists before any dialog does.
struct ClosingCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<std::vector<Step>(ConfirmDialog&)> steps;
    INT_PTR expected;
    bool usesTheCaptionStrip = false;
};

// GoogleTest finds this by its argument type and uses it in messages; without it the struct would
// be dumped as raw bytes.
void PrintTo(const ClosingCase& closing, std::ostream* out) { *out << closing.name; }

// Gives each key its own step, since pressKey() posts to the window that has the focus at that
// moment. With Tab and Return, Return must wait until the loop has handled Tab, or it would still
// reach the action button.
std::vector<Step> keys(std::vector<WPARAM> pressed) {
    std::vector<Step> steps;
    for (WPARAM key : pressed) {
        // Captured by value: the step runs long after this loop has ended.
        steps.push_back([key] { dialogtest::pressKey(key); });
    }
    return steps;
}

// Splits a click into move, press and release so that the dialog can handle each before the next.
// Window and point are functions because both are known only once the dialog is open; the point is
// in that window's client coordinates.
std::vector<Step> clickAt(std::function<HWND()> window, std::function<POINT()> point) {
    return {[=] { dialogtest::moveMouseTo(window(), point()); }, [] { dialogtest::pressLeftButton(); },
            [] { dialogtest::releaseLeftButton(); }};
}

// Tab moves from the action button to Cancel and a second Tab moves back, so the number of Tabs in
// a row decides which button gets the last key.
const ClosingCase closingCases[] = {
    {"ReturnOnTheActionButton", [](ConfirmDialog&) { return keys({VK_RETURN}); }, IDOK},
    {"SpaceOnTheActionButton", [](ConfirmDialog&) { return keys({VK_SPACE}); }, IDOK},
    {"EscapeOnTheActionButton", [](ConfirmDialog&) { return keys({VK_ESCAPE}); }, IDCANCEL},
    {"EscapeOnCancel", [](ConfirmDialog&) { return keys({VK_TAB, VK_ESCAPE}); }, IDCANCEL},
    {"ReturnOnCancel", [](ConfirmDialog&) { return keys({VK_TAB, VK_RETURN}); }, IDCANCEL},
    {"SpaceOnCancel", [](ConfirmDialog&) { return keys({VK_TAB, VK_SPACE}); }, IDCANCEL},
    {"ReturnAfterTabbingBackToTheAction", [](ConfirmDialog&) { return keys({VK_TAB, VK_TAB, VK_RETURN}); }, IDOK},
    {"SystemMenuClose",
     [](ConfirmDialog& dialog) {
         return std::vector<Step>{[&dialog] { PostMessageW(dialog.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }};
     },
     IDCANCEL},
    {"AltF4",
     [](ConfirmDialog&) {
         // The low word is a repeat count of 1 and bit 29 says that Alt is down, which makes F4 a
         // close request in the default handling.
         return std::vector<Step>{[] { PostMessageW(GetFocus(), WM_SYSKEYDOWN, VK_F4, 0x20000001); }};
     },
     IDCANCEL},
    {"ClickOnTheActionButton",
     [](ConfirmDialog& dialog) {
         return clickAt([&dialog] { return dialog.actionButtonWindow(); },
                        [&dialog] { return centreOf(dialogtest::clientRect(dialog.actionButtonWindow())); });
     },
     IDOK},
    {"ClickOnCancel",
     [](ConfirmDialog& dialog) {
         return clickAt([&dialog] { return dialog.cancelButtonWindow(); },
                        [&dialog] { return centreOf(dialogtest::clientRect(dialog.cancelButtonWindow())); });
     },
     IDCANCEL},
    {"ClickOnTheCaptionsClosePart",
     [](ConfirmDialog& dialog) {
         // The part's rectangle is in the dialog's client coordinates, so the dialog, not a child
         // window, is the reference here.
         return clickAt([&dialog] { return dialog.hwnd(); }, [&dialog] { return closePartCentre(dialog); });
     },
     IDCANCEL, true},
};

// Adds parameters with WithParamInterface, since TestWithParam would bring in a second Test base
// beside the fixture's.
class ConfirmDialogClosing : public ConfirmDialogTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ConfirmDialogClosing, EndsWithTheResultOfTheWayItWasClosed) {
    if (GetParam().usesTheCaptionStrip && dialogtest::ranInUndecoratedChild()) {
        return;
    }
    ConfirmDialog dialog(exeParams());
    EXPECT_EQ(run(dialog, GetParam().steps(dialog)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, ConfirmDialogClosing, ::testing::ValuesIn(closingCases),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

// A slip of the mouse: the left button goes down somewhere other than on the action button and
// comes up over it. Nothing may happen; Escape then closes the dialog as usual.
struct SlipCase {
    const char* name;
    std::function<POINT(ConfirmDialog&)> pressAt;  // in the dialog's client area
};

void PrintTo(const SlipCase& slip, std::ostream* out) { *out << slip.name; }

POINT centreInDialog(HWND button) { return centreOf(dialogtest::rectInParent(button)); }

const SlipCase slipCases[] = {
    {"PressOnCancel", [](ConfirmDialog& dialog) { return centreInDialog(dialog.cancelButtonWindow()); }},
    {"PressOnEmptyDialogSpace",
     [](ConfirmDialog& dialog) {
         // Four pixels in from the bottom left corner lies in the 20-pixel margin below the
         // buttons, so neither button is hit.
         const RECT client = dialogtest::clientRect(dialog.hwnd());
         return POINT{4, client.bottom - 4};
     }},
};

class ConfirmDialogSlips : public ConfirmDialogTest, public ::testing::WithParamInterface<SlipCase> {};

TEST_P(ConfirmDialogSlips, ReleasingOverTheActionButtonDoesNothing) {
    ConfirmDialog dialog(exeParams());
    // Set only in the last step. Had the release closed the dialog, that step would never run and
    // the flag would stay false.
    bool openAfterRelease = false;
    const INT_PTR result =
        run(dialog, {
                        [&] { dialogtest::moveMouseTo(dialog.hwnd(), GetParam().pressAt(dialog)); },
                        [] { dialogtest::pressLeftButton(); },
                        [&] { dialogtest::moveMouseTo(dialog.hwnd(), centreInDialog(dialog.actionButtonWindow())); },
                        [] { dialogtest::releaseLeftButton(); },
                        [&] {
                            openAfterRelease = IsWindow(dialog.hwnd()) != FALSE;
                            dialogtest::moveMouseTo(dialog.hwnd(), POINT{4, 60});
                            dialogtest::pressKey(VK_ESCAPE);
                        },
                    });
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(result, IDCANCEL) << "the release over the action button must not accept";
}

INSTANTIATE_TEST_SUITE_P(Mouse, ConfirmDialogSlips, ::testing::ValuesIn(slipCases),
                         [](const ::testing::TestParamInfo<SlipCase>& info) { return info.param.name; });

// No step follows the release, so the dialog has to close by itself; otherwise the script gives up
// after its idle ticks, reports a failure and ends the dialog.
TEST_F(ConfirmDialogTest, APressSlidOffTheActionButtonAndBackStillAccepts) {
    ConfirmDialog dialog(exeParams());
    const auto action = [&dialog] { return centreInDialog(dialog.actionButtonWindow()); };
    const INT_PTR result = run(dialog, {
                                           [&] { dialogtest::moveMouseTo(dialog.hwnd(), action()); },
                                           [] { dialogtest::pressLeftButton(); },
                                           [&] { dialogtest::moveMouseTo(dialog.hwnd(), POINT{4, 60}); },
                                           [&] { dialogtest::moveMouseTo(dialog.hwnd(), action()); },
                                           [] { dialogtest::releaseLeftButton(); },
                                       });
    EXPECT_EQ(result, IDOK);
}

// Walks the close part through hot, pressed and left again. Each state is read one step after the
// input that causes it, when the loop has had time to handle the move or press and repaint.
TEST_F(ConfirmDialogTest, PressingTheClosePartAndReleasingElsewhereKeepsTheDialogOpen) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    ConfirmDialog dialog(exeParams());
    bool openAfterRelease = false;
    const INT_PTR result = run(
        dialog,
        {
            [&] { dialogtest::moveMouseTo(dialog.hwnd(), closePartCentre(dialog)); },
            [&] {
                EXPECT_EQ(dialog.caption()->getHotPart(), CaptionBar::ClosePart);
                const RECT part = dialog.caption()->partRect(CaptionBar::ClosePart);
                // Two pixels in from the corner shows the part's background, clear of the glyph,
                // which the drawing test below looks for 15 pixels in.
                EXPECT_EQ(dialogtest::pixelAt(*dialogtest::captureClient(dialog.hwnd()), part.left + 2, part.top + 2),
                          RGB(0xE8, 0x11, 0x23));
                dialogtest::pressLeftButton();
            },
            [&] {
                EXPECT_TRUE(dialog.caption()->isPressed());
                const RECT part = dialog.caption()->partRect(CaptionBar::ClosePart);
                EXPECT_EQ(dialogtest::pixelAt(*dialogtest::captureClient(dialog.hwnd()), part.left + 2, part.top + 2),
                          RGB(0xF1, 0x6F, 0x7A));
                // Off the part but still on the strip.
                dialogtest::moveMouseTo(dialog.hwnd(), POINT{part.left - 60, part.top + 10});
            },
            [&] {
                // Leaving the part drops both the hot and the pressed state while the button is
                // still down, so the release that follows has nothing to trigger.
                EXPECT_EQ(dialog.caption()->getHotPart(), CaptionBar::NoPart);
                EXPECT_FALSE(dialog.caption()->isPressed());
                dialogtest::releaseLeftButton();
            },
            [&] {
                openAfterRelease = IsWindow(dialog.hwnd()) != FALSE;
                dialogtest::moveMouseTo(dialog.hwnd(), POINT{20, 150});
                dialogtest::pressKey(VK_ESCAPE);
            },
        });
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(result, IDCANCEL);
}

// Each focus check sits in the step after its Tab, because the key is only posted. The third Tab
// shows that the cycle goes on after returning to its start.
TEST_F(ConfirmDialogTest, TabCyclesBetweenTheTwoButtonsAndShortensTheActionsName) {
    ConfirmDialog dialog(exeParams());
    const INT_PTR result = run(dialog, {
                                           [] { dialogtest::pressKey(VK_TAB); },
                                           [&] {
                                               EXPECT_EQ(GetFocus(), dialog.cancelButtonWindow());
                                               dialogtest::pressKey(VK_TAB);
                                           },
                                           [&] {
                                               EXPECT_EQ(GetFocus(), dialog.actionButtonWindow());
                                               EXPECT_EQ(windowText(dialog.actionButtonWindow()), L"Uninstall");
                                               dialogtest::pressKey(VK_TAB);
                                           },
                                           [&] {
                                               EXPECT_EQ(GetFocus(), dialog.cancelButtonWindow());
                                               dialogtest::pressKey(VK_ESCAPE);
                                           },
                                       });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ConfirmDialogTest, FocusComingFromElsewhereReturnsToTheButtonOfTheCycle) {
    ConfirmDialog dialog(exeParams());
    const INT_PTR result = run(dialog, {
                                           [] { dialogtest::pressKey(VK_TAB); },
                                           [&] { SetFocus(dialog.hwnd()); },
                                           [&] {
                                               // Cancel lost the focus to the dialog: the cycle moves on.
                                               EXPECT_EQ(GetFocus(), dialog.actionButtonWindow());
                                               // Sent directly with no previous window named in
                                               // wParam, this must leave the focus on the action
                                               // button instead of moving the cycle on again.
                                               SendMessageW(dialog.hwnd(), WM_SETFOCUS, 0, 0);
                                           },
                                           [&] {
                                               EXPECT_EQ(GetFocus(), dialog.actionButtonWindow());
                                               dialogtest::pressKey(VK_ESCAPE);
                                           },
                                       });
    EXPECT_EQ(result, IDCANCEL);
}

// Expected positions in pixels at 96 dpi, in the dialog's client coordinates.
struct LayoutCase {
    const char* name;
    // A function pointer delays the text lookup until the test body runs.
    ConfirmDialogParams (*params)();
    int titleTop;
    int contentTop;
    int bottomMargin;
    const wchar_t* screenshot;
};

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

class ConfirmDialogLayout : public ConfirmDialogTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ConfirmDialogLayout, HasItsGeometryAt96Dpi) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    const LayoutCase& layout = GetParam();
    ConfirmDialog dialog(layout.params());
    run(dialog, {[&] {
                     using namespace dialogtest;
                     // The numbers below hold at 96 dpi only. A failed ASSERT leaves just this
                     // step, so the Escape step still closes the dialog.
                     ASSERT_EQ(DpiUtils::getDpiForWindow(dialog.hwnd()), 96);
                     const RECT window = windowRect(dialog.hwnd());
                     EXPECT_EQ(widthOf(window), 400);
                     EXPECT_EQ(heightOf(window), 188);
                     EXPECT_EQ(dialog.caption()->getHeight(), 32);

                     HWND title = FindWindowExW(dialog.hwnd(), nullptr, L"TalvoLabel", nullptr);
                     // The search starts behind the title, so it finds the second label; starting
                     // from nullptr would find the title again.
                     HWND content = FindWindowExW(dialog.hwnd(), title, L"TalvoLabel", nullptr);
                     EXPECT_EQ(rectInParent(title).left, 18);
                     EXPECT_EQ(rectInParent(title).top, layout.titleTop);
                     EXPECT_EQ(widthOf(rectInParent(title)), 364);
                     EXPECT_EQ(rectInParent(content).left, 18);
                     EXPECT_EQ(rectInParent(content).top, layout.contentTop);
                     EXPECT_EQ(widthOf(rectInParent(content)), 364);

                     const RECT client = clientRect(dialog.hwnd());
                     const RECT cancel = rectInParent(dialog.cancelButtonWindow());
                     const RECT action = rectInParent(dialog.actionButtonWindow());
                     EXPECT_EQ(client.right - cancel.right, 20);
                     EXPECT_EQ(client.bottom - cancel.bottom, layout.bottomMargin);
                     EXPECT_EQ(cancel.left - action.right, 8);
                     EXPECT_EQ(action.bottom, cancel.bottom);
                     EXPECT_EQ(heightOf(cancel), 32);
                     EXPECT_EQ(heightOf(action), 32);
                     // The measured caption width loses its fraction before the padding is added:
                     // 48.7 gives 48 + 20 = 68.
                     EXPECT_EQ(widthOf(cancel), static_cast<int>(captionWidth(text("CancelButtonText"), 16)) + 20);
                     EXPECT_EQ(widthOf(action), static_cast<int>(captionWidth(layout.params().actionText, 16)) + 20);
                     saveScreenshot(dialog.hwnd(), layout.screenshot);
                 },
                 [] { dialogtest::pressKey(VK_ESCAPE); }});
}

// Both windows are 188 high. The Msi texts sit 5 pixels higher than the Exe ones (42 for 47, 75
// for 80) and its buttons 10 pixels lower (margin 10 for 20).
INSTANTIATE_TEST_SUITE_P(Installations, ConfirmDialogLayout,
                         ::testing::Values(LayoutCase{"Exe", &exeParams, 47, 80, 20, L"confirm-exe"},
                                           LayoutCase{"Msi", &msiParams, 42, 75, 10, L"confirm-msi"}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(ConfirmDialogTest, DrawsTheCaptionStripAndTheButtonFaces) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    ConfirmDialog dialog(exeParams());
    run(dialog, {[&] {
                     using namespace dialogtest;
                     const auto picture = captureClient(dialog.hwnd());
                     const RECT client = clientRect(dialog.hwnd());
                     const int strip = dialog.caption()->getHeight();

                     // Black strip with a white title and a bright close glyph.
                     EXPECT_EQ(pixelAt(*picture, client.right / 2, strip / 2), RGB(0, 0, 0));
                     EXPECT_GE(brightestChannel(*picture, RECT{12, 7, 80, 7 + 14}), 0xC0);
                     const RECT close = dialog.caption()->partRect(CaptionBar::ClosePart);
                     EXPECT_EQ(pixelAt(*picture, close.left + 2, close.top + 2), RGB(0, 0, 0));
                     const RECT glyph{close.left + 15, close.top + 11, close.left + 25, close.top + 21};
                     EXPECT_GE(brightestChannel(*picture, glyph), 0xC0);

                     // The action face is light and outlined in the focus colour; Cancel's is black
                     // with a grey outline.
                     const RECT action = rectInParent(dialog.actionButtonWindow());
                     const RECT cancel = rectInParent(dialog.cancelButtonWindow());
                     const int middle = (action.top + action.bottom) / 2;
                     // A button is 20 pixels wider than its caption, so a point 6 in from the
                     // right edge shows the face and not the text.
                     EXPECT_EQ(pixelAt(*picture, action.right - 6, middle), RGB(0xF9, 0xF9, 0xF9));
                     EXPECT_TRUE(containsColor(*picture, action, RGB(0x64, 0xB4, 0xFA)));
                     EXPECT_EQ(pixelAt(*picture, cancel.right - 6, middle), RGB(0, 0, 0));
                     const int cancelMiddle = (cancel.left + cancel.right) / 2;
                     // The outline's exact shade is left open: equal channels make it a grey, and
                     // at least 0x40 sets it apart from the black face.
                     const COLORREF outline = pixelAt(*picture, cancelMiddle, cancel.top);
                     EXPECT_EQ(GetRValue(outline), GetGValue(outline));
                     EXPECT_EQ(GetGValue(outline), GetBValue(outline));
                     EXPECT_GE(GetRValue(outline), 0x40);
                     // Below the strip the background is black too.
                     EXPECT_EQ(pixelAt(*picture, 5, client.bottom - 5), RGB(0, 0, 0));
                 },
                 [] { dialogtest::pressKey(VK_ESCAPE); }});
}

TEST_F(ConfirmDialogTest, TheCaptionStripDragsAndTheRestIsClientArea) {
    ConfirmDialog dialog(exeParams());
    run(dialog, {[&] {
                     // Takes the point by value because ClientToScreen overwrites it; WM_NCHITTEST
                     // carries screen coordinates.
                     auto hitTestAt = [&](POINT point) {
                         ClientToScreen(dialog.hwnd(), &point);
                         return SendMessageW(dialog.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
                     };
                     EXPECT_EQ(hitTestAt(POINT{100, 5}), HTCAPTION);
                     // The strip is 32 pixels high and covers rows 0 to 31, so 31 is its last row
                     // and 32 the first of the client part.
                     EXPECT_EQ(hitTestAt(POINT{100, 31}), HTCAPTION);
                     EXPECT_EQ(hitTestAt(POINT{100, 32}), HTCLIENT);
                     EXPECT_EQ(hitTestAt(POINT{100, 150}), HTCLIENT);
                 },
                 [] { dialogtest::pressKey(VK_ESCAPE); }});
}

}  // namespace
