// A run that left items behind ends the progress dialog in its incomplete state: what happened
// and what to close, Try again (focused, the default) and Close. Try again starts the steps
// once more in the same dialog; Close, Escape and every other way out end the run unfinished.

#include "dialogs/UninstallDialog.h"

#include "../webinstaller/HighContrastPalettes.h"
#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "localization/ResourceText.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dialogtest::ModalScript;
using Step = ModalScript::Step;

// Runs the uninstall progress dialog through scripted steps and checks the state it enters after
// postIncomplete. One step reports from the worker or sends input, and a later step checks what
// that led to, so the split into steps is part of each test. The left-to-right tests share a
// fixture whose Try again action merely counts, so each further run has to be reported by the test
// itself. The result of the modal run tells the outcomes apart: IDCANCEL for a run left
// unfinished, IDOK once postFinished was reported and the dialog closed.
const wchar_t* const incompleteText = L"Talvo couldn't be fully uninstalled";
const wchar_t* const incompleteDetails = L"Close Talvo and any program that uses its files, and then try again.";
constexpr COLORREF percentageColor = RGB(0x64, 0xB4, 0xFA);

using dialogtest::windowText;
using dialogtest::isVisible;

class UninstallIncompleteTest : public dialogtest::ProgressDialogTest {
protected:
    // The base set-up comes first because the action is installed on its dialog. The action starts
    // no work; it only counts, so after Try again the dialog stays at its fresh start until a test
    // reports more.
    void SetUp() override {
        ProgressDialogTest::SetUp();
        dialog->setTryAgainAction([this] { ++tryAgainCount; });
    }

    // Progress goes to 80 before the ending, so a later check for 0% proves that Try again reset
    // the value and not just that none was ever set.
    void endIncomplete() {
        reportFromWorker([](UninstallDialog& view) {
            view.postProgress(80);
            view.postIncomplete();
        });
    }

    // The visible Try again button stands for the whole state; the tests that need more check
    // texts, focus and the other controls themselves.
    bool isIncomplete() const { return isVisible(dialog->tryAgainButtonWindow()); }

    // GoogleTest builds a new fixture for each test, so the count starts at 0 every time, also for
    // each parameter.
    int tryAgainCount = 0;
};

TEST_F(UninstallIncompleteTest, ShowsWhatToCloseWithTryAgainFocusedBesideClose) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    const INT_PTR result = run({
        [this] { endIncomplete(); },
        [this] {
            using namespace dialogtest;
            EXPECT_EQ(dialog->statusText(), incompleteText);
            EXPECT_EQ(dialog->detailsText(), incompleteDetails);
            EXPECT_TRUE(isVisible(dialog->detailsLabelWindow()));
            EXPECT_TRUE(isVisible(dialog->tryAgainButtonWindow()));
            EXPECT_TRUE(isVisible(dialog->closeButtonWindow()));
            EXPECT_EQ(GetFocus(), dialog->tryAgainButtonWindow());
            EXPECT_FALSE(isVisible(dialog->doneButtonWindow()));
            EXPECT_FALSE(isVisible(dialog->progressBarWindow()));
            EXPECT_EQ(windowText(dialog->hwnd()), L"Talvo uninstaller");

            // Close at the bottom right, Try again left of it; the texts end above them.
            const RECT client = clientRect(dialog->hwnd());
            const RECT tryAgain = rectInParent(dialog->tryAgainButtonWindow());
            const RECT close = rectInParent(dialog->closeButtonWindow());
            // With a client height of H, Close ends at H - 20; Try again shares its top and is 32
            // high. The gap of 8 is measured from Try again's right edge to Close's left edge,
            // which also fixes their order.
            EXPECT_EQ(client.right - close.right, 20);
            EXPECT_EQ(client.bottom - close.bottom, 20);
            EXPECT_EQ(close.left - tryAgain.right, 8);
            EXPECT_EQ(tryAgain.top, close.top);
            EXPECT_EQ(heightOf(tryAgain), 32);
            const RECT details = rectInParent(dialog->detailsLabelWindow());
            // Measured from the top of the label, not its bottom, so the label's own height
            // doesn't matter: two lines of 19 need 38 pixels, and the buttons must start no higher
            // than that below details.top.
            EXPECT_LE(details.top + 2 * 19, close.top) << "two lines of details fit above the buttons";

            // The blue look of a run that is not over, without the percentage; Try again is
            // the filled, primary button.
            const auto picture = captureClient(dialog->hwnd());
            // A strip is searched instead of one pixel, since thin text strokes could miss a
            // single sample; the percentage colour anywhere in it fails the test.
            EXPECT_FALSE(containsColor(*picture, RECT{18, 210, 120, 216}, percentageColor));
            // Sampled 6 pixels inside the right edge at half height, to hit the button's fill and
            // not its centred caption or its border.
            EXPECT_EQ(pixelAt(*picture, tryAgain.right - 6, (tryAgain.top + tryAgain.bottom) / 2),
                      RGB(0xF9, 0xF9, 0xF9));
            // The same spot on Close must differ, which shows that the fill marks out Try again
            // and isn't shared by both buttons.
            EXPECT_NE(pixelAt(*picture, close.right - 6, (close.top + close.bottom) / 2), RGB(0xF9, 0xF9, 0xF9));
            saveScreenshot(dialog->hwnd(), L"progress-incomplete");
            pressKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(tryAgainCount, 0);
}

// The status line announces what happened; the buttons are named by their captions alone, so
// that focus on Try again does not read the ending a second time.
TEST_F(UninstallIncompleteTest, NamesTryAgainAndCloseByTheirCaptions) {
    const INT_PTR result = run({
        [this] { endIncomplete(); },
        [this] {
            EXPECT_EQ(windowText(dialog->tryAgainButtonWindow()), L"Try again");
            EXPECT_EQ(windowText(dialog->closeButtonWindow()), L"Close");
            dialogtest::pressKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(result, IDCANCEL);
}

struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // One step each, so that each key is handled before the next is pressed.
    std::vector<std::function<void(HWND dialog)>> keys;
    // Decides all three expectations of the test: the count of the action, whether the dialog went
    // on in place, and IDOK or IDCANCEL.
    bool runsAgain;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of KeyCase; without
// it a failure would print the raw bytes of the struct.
void PrintTo(const KeyCase& keyCase, std::ostream* out) { *out << keyCase.name; }

// Focus starts on Try again, so one Tab puts it on Close. The cases named OnClose use this as
// their first step.
void pressTab(HWND) { dialogtest::pressKey(VK_TAB); }

const KeyCase keyCases[] = {
    {"ReturnOnTryAgain", {[](HWND) { dialogtest::pressKey(VK_RETURN); }}, true},
    {"SpaceOnTryAgain", {[](HWND) { dialogtest::pressKey(VK_SPACE); }}, true},
    {"ReturnOnClose", {pressTab, [](HWND) { dialogtest::pressKey(VK_RETURN); }}, false},
    {"SpaceOnClose", {pressTab, [](HWND) { dialogtest::pressKey(VK_SPACE); }}, false},
    {"EscapeOnTryAgain", {[](HWND) { dialogtest::pressKey(VK_ESCAPE); }}, false},
    {"EscapeOnClose", {pressTab, [](HWND) { dialogtest::pressKey(VK_ESCAPE); }}, false},
    {"EscapeOnTheDialog", {[](HWND dialog) { dialogtest::pressKeyOn(dialog, VK_ESCAPE); }}, false},
    {"AltF4", {[](HWND) { PostMessageW(GetFocus(), WM_SYSKEYDOWN, VK_F4, 0x20000001); }}, false},
    {"SystemMenuClose", {[](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }}, false},
    {"CloseMessage", {[](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }}, false},
};

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from
// GoogleTest's Test class and a second copy of that base would be ambiguous.
class UninstallIncompleteKeys : public UninstallIncompleteTest, public ::testing::WithParamInterface<KeyCase> {};

// Try again starts the steps once more and keeps the dialog; every other way ends it unfinished.
TEST_P(UninstallIncompleteKeys, EitherRunAgainOrEndUnfinished) {
    // Stays false for the cases that end the dialog, whether the checking step no longer runs or
    // runs and finds no window. The step writes to it by reference, so it must outlive run.
    bool ranAgainInPlace = false;
    std::vector<Step> steps{[this] { endIncomplete(); }};
    for (const auto& key : GetParam().keys) {
        // The key is copied into the step, while the window handle is asked for when the step
        // runs: this list is built before run is called.
        steps.push_back([this, key] { key(dialog->hwnd()); });
    }
    steps.push_back([this, &ranAgainInPlace] {
        // Three conditions together mean a restart in place: the window still exists, the
        // incomplete state is gone, and focus has moved to the progress bar. IsWindow is tested
        // first, so the others are skipped once the window is closed.
        ranAgainInPlace = IsWindow(dialog->hwnd()) && !isIncomplete() && GetFocus() == dialog->progressBarWindow();
        reportFromWorker([](UninstallDialog& view) { view.postFinished(); });
    });
    steps.push_back([] { dialogtest::pressKey(VK_ESCAPE); });
    const INT_PTR result = run(steps);
    // ReturnOnTryAgain gives a count of 1, true and IDOK, as the finished report and the last
    // Escape follow the restart. EscapeOnClose ends at its second key and gives 0, false and
    // IDCANCEL.
    EXPECT_EQ(tryAgainCount, GetParam().runsAgain ? 1 : 0);
    EXPECT_EQ(ranAgainInPlace, GetParam().runsAgain);
    EXPECT_EQ(result, GetParam().runsAgain ? IDOK : IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Keys, UninstallIncompleteKeys, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(UninstallIncompleteTest, TabMovesBetweenTryAgainAndCloseOnly) {
    const INT_PTR result = run({
        [this] { endIncomplete(); },
        [] { dialogtest::pressKey(VK_TAB); },
        [this] {
            EXPECT_EQ(GetFocus(), dialog->closeButtonWindow());
            dialogtest::pressKey(VK_TAB);
        },
        [this] {
            EXPECT_EQ(GetFocus(), dialog->tryAgainButtonWindow());
            // This Tab goes to the dialog window and not to the focused button, and must move the
            // focus all the same.
            dialogtest::pressKeyOn(dialog->hwnd(), VK_TAB);
        },
        [this] {
            EXPECT_EQ(GetFocus(), dialog->closeButtonWindow());
            dialogtest::pressKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(UninstallIncompleteTest, ClickingCloseEndsTheRunUnfinished) {
    const INT_PTR result = run({
        [this] { endIncomplete(); },
        [this] {
            // The point is in the button's own client coordinates, so the middle is simply half of
            // right and bottom. Move, press and release are separate steps, so each is handled
            // before the next.
            const RECT close = dialogtest::clientRect(dialog->closeButtonWindow());
            dialogtest::moveMouseTo(dialog->closeButtonWindow(), POINT{close.right / 2, close.bottom / 2});
        },
        [] { dialogtest::pressLeftButton(); },
        [] { dialogtest::releaseLeftButton(); },
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(tryAgainCount, 0);
}

TEST_F(UninstallIncompleteTest, TryAgainRunsFromTheStartAndCanEndEitherWay) {
    const INT_PTR result = run({
        [this] { endIncomplete(); },
        [] { dialogtest::pressKey(VK_RETURN); },
        [this] {
            using namespace dialogtest;
            EXPECT_EQ(tryAgainCount, 1);
            EXPECT_EQ(dialog->statusText(), L"Uninstalling Talvo...");
            // The first run had reached 80, so this shows the reset. No progress has been reported
            // for the second run yet.
            EXPECT_EQ(dialog->percentageText(), L"0%");
            EXPECT_EQ(windowText(dialog->progressBarWindow()),
                      L"Uninstalling Talvo...,0%,Press space bar to get current progress.");
            EXPECT_TRUE(isVisible(dialog->progressBarWindow()));
            EXPECT_FALSE(isVisible(dialog->detailsLabelWindow()));
            EXPECT_FALSE(isVisible(dialog->closeButtonWindow()));
            EXPECT_EQ(rectInParent(dialog->statusLabelWindow()).top, 160)
                << "the status line is back at its place";
            // The bar starts empty again.
            const auto bar = captureClient(dialog->progressBarWindow());
            EXPECT_EQ(pixelAt(*bar, 2, 2), RGB(143, 143, 143));
            // While it runs, nothing closes it.
            PostMessageW(dialog->hwnd(), WM_CLOSE, 0, 0);
            // The effect of both close requests is checked one step later, when they have had
            // their turn.
            pressKey(VK_ESCAPE);
        },
        [this] {
            EXPECT_TRUE(IsWindow(dialog->hwnd()));
            // The second run leaves items behind again: the same choice once more.
            endIncomplete();
        },
        [this] {
            EXPECT_TRUE(isIncomplete());
            EXPECT_EQ(GetFocus(), dialog->tryAgainButtonWindow());
            // Space this time, after Return for the first restart; the count of 2 in the next step
            // shows that the action can run repeatedly in one dialog.
            dialogtest::pressKey(VK_SPACE);
        },
        [this] {
            EXPECT_EQ(tryAgainCount, 2);
            reportFromWorker([](UninstallDialog& view) {
                view.postProgress(20);
                view.postFinished();
            });
        },
        [this] {
            EXPECT_EQ(dialog->statusText(), L"Talvo uninstalled");
            EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
            EXPECT_FALSE(isIncomplete());
            dialogtest::pressKey(VK_RETURN);
        },
    });
    EXPECT_EQ(result, IDOK);
}

// Reports the worker sent before the window existed end the dialog in the state of the last.
TEST_F(UninstallIncompleteTest, AnEarlyIncompleteEndingIsShownWhenTheWindowAppears) {
    // Called outside the script, before run, so both reports are made while there is no window;
    // the first step then needs no report of its own.
    endIncomplete();
    const INT_PTR result = run({
        [this] {
            EXPECT_TRUE(isIncomplete());
            EXPECT_EQ(dialog->statusText(), incompleteText);
            EXPECT_EQ(GetFocus(), dialog->tryAgainButtonWindow());
            dialogtest::pressKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(result, IDCANCEL);
}

// The status line is the assertive live region: the ending is read at once, with what to do,
// and so is the new start after Try again.
TEST_F(UninstallIncompleteTest, AnnouncesTheEndingWithWhatToDoAndTheNewStart) {
    // Created before run so that no early announcement is missed, and read after run has returned.
    const dialogtest::LiveRegionRecorder liveRegions;
    const INT_PTR result = run({
        [this] {
            // The ending is posted twice, yet the expected list holds it once: a repeated report
            // must not be read out again.
            reportFromWorker([](UninstallDialog& view) {
                view.postProgress(40);
                view.postIncomplete();
                view.postIncomplete();
            });
        },
        [] { dialogtest::pressKey(VK_RETURN); },
        [this] { reportFromWorker([](UninstallDialog& view) { view.postProgress(20); }); },
        [this] { reportFromWorker([](UninstallDialog& view) { view.postFinished(); }); },
        [] { dialogtest::pressKey(VK_ESCAPE); },
    });
    const std::vector<dialogtest::WinEventRecorder::Event> liveRegionEvents = liveRegions.announcements();
    EXPECT_EQ(result, IDOK);

    // The announcement joins the status text and the details with a comma and no space.
    const std::wstring ending = std::wstring(incompleteText) + L"," + incompleteDetails;
    const std::vector<std::wstring> expected = {L"40 percent complete", ending, L"Uninstalling Talvo...",
                                                L"20 percent complete", L"Talvo uninstalled"};
    // An assertion that stops the test, because the loop and the fixed indexes up to 4 below would
    // read past the end of a shorter list.
    ASSERT_EQ(liveRegionEvents.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(liveRegionEvents[index].name, expected[index]) << index;
    }
    // The ending, the new start and the end are told through the status line, the steps through the bar.
    EXPECT_EQ(liveRegionEvents[1].window, liveRegionEvents[2].window);
    EXPECT_EQ(liveRegionEvents[1].window, liveRegionEvents[4].window);
    EXPECT_EQ(liveRegionEvents[0].window, liveRegionEvents[3].window);
    EXPECT_NE(liveRegionEvents[0].window, liveRegionEvents[1].window);
}

// Looked up at the moment of each check, after changeTheme, so the expected colour is that of the
// palette then in force.
COLORREF systemColor(int index) { return GetSysColor(index); }

// The incomplete state follows High Contrast as the other states do: no glow, system colours,
// Try again shows its focus rectangle.
TEST_F(UninstallIncompleteTest, FollowsHighContrast) {
    using namespace dialogtest;
    highcontrast::SystemColorsRestorer restorer;
    // Colours and the High Contrast flag are set before the dialog is told, so that it finds the
    // new values when it handles the message. SendMessageW returns only after that handling. A
    // null palette just turns the flag off and leaves the colours as they are.
    const auto changeTheme = [this](const highcontrast::Palette* palette) {
        if (palette != nullptr) {
            highcontrast::setSystemColors(palette->colors);
        }
        highcontrast::setHighContrast(palette != nullptr);
        SendMessageW(dialog->hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    };
    const INT_PTR result = run({
        [this] { endIncomplete(); },
        [&] { changeTheme(&highcontrast::blackPalette); },
        [&] {
            auto picture = captureClient(dialog->hwnd());
            EXPECT_EQ(pixelAt(*picture, 200, 20), systemColor(COLOR_WINDOW)) << "no glow";
            const RECT details = rectInParent(dialog->detailsLabelWindow());
            EXPECT_TRUE(containsColor(*picture, RECT{details.left, details.top, details.right, details.top + 19},
                                      systemColor(COLOR_WINDOWTEXT)));
            const RECT tryAgain = rectInParent(dialog->tryAgainButtonWindow());
            // Searches a single row, 4 pixels below the button's top and 10 in from either side,
            // where the top edge of the focus rectangle runs above the caption.
            EXPECT_TRUE(containsColor(*picture, RECT{tryAgain.left + 10, tryAgain.top + 4, tryAgain.right - 10,
                                                     tryAgain.top + 5},
                                      systemColor(COLOR_BTNTEXT)))
                << "Try again shows its focus rectangle";
            EXPECT_TRUE(containsColor(*picture, rectInParent(dialog->closeButtonWindow()), systemColor(COLOR_BTNTEXT)));
            saveScreenshot(dialog->hwnd(), L"progress-incomplete-high-contrast-black");
            changeTheme(nullptr);
        },
        [&] {
            auto picture = captureClient(dialog->hwnd());
            EXPECT_NE(pixelAt(*picture, 200, 20), RGB(0, 0, 0)) << "the glow is back";
            pressKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(result, IDCANCEL);
}

class UninstallIncompleteRightToLeft : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        dialogtest::ensureUiEnvironment();
        const std::string language = GetParam();
        // The language is forced through the shared engine instance before the test body creates
        // its dialog. A failed assertion here skips the body but not TearDown.
        ASSERT_TRUE(LocalizationEngine::instance().initialize(
            [] { return readResourceBytes(nullptr, IDR_LOCALIZATION_TABLE, RT_HTML); },
            [language] { return language; }));
        // Guards the checks below: in a left-to-right language the mirrored positions would fail
        // for the wrong reason.
        ASSERT_TRUE(LocalizationEngine::instance().isRightToLeft());
    }

    // The engine is one instance for the whole process, so it is initialized anew without the
    // forced language; otherwise later tests would run in Arabic or Hebrew.
    void TearDown() override { LocalizationEngine::instance().initialize(); }
};

// Mirrored: Close at the bottom left, Try again right of it; the focus order stays.
TEST_P(UninstallIncompleteRightToLeft, IsMirroredAndKeepsItsFocusOrder) {
    auto dialog = std::make_shared<UninstallDialog>();
    dialog->postProgress(80);
    dialog->postIncomplete();
    ModalScript script([&dialog] { return dialog->hwnd(); },
                       {[&] {
                            using namespace dialogtest;
                            EXPECT_EQ(GetFocus(), dialog->tryAgainButtonWindow());
                            const RECT window = windowRect(dialog->hwnd());
                            const RECT tryAgain = windowRect(dialog->tryAgainButtonWindow());
                            const RECT close = windowRect(dialog->closeButtonWindow());
                            EXPECT_LT(close.right, tryAgain.left);
                            EXPECT_LT(close.left - window.left, widthOf(window) / 2);
                            const RECT details = windowRect(dialog->detailsLabelWindow());
                            // Right-aligned details must reach to within 30 pixels of the window's
                            // right edge: in a window 500 wide, beyond 470.
                            EXPECT_GT(details.right - window.left, widthOf(window) - 30);
                            // The illustration (bright blue and violet strokes) ends above the texts.
                            const auto picture = captureClient(dialog->hwnd());
                            const int statusTop = rectInParent(dialog->statusLabelWindow()).top;
                            int lowestArtworkRow = -1;
                            // Scans 30 rows past the top of the status line on purpose. If it
                            // stopped at statusTop, artwork reaching into the texts would go
                            // unnoticed and the comparison below could never fail. Rows go
                            // downwards, so the last match is the lowest; -1 means none was found.
                            for (int y = 0; y < statusTop + 30; ++y) {
                                for (int x = 0; x < clientRect(dialog->hwnd()).right; ++x) {
                                    const COLORREF pixel = pixelAt(*picture, x, y);
                                    // Blue must exceed 150 and lead both red and green by more
                                    // than 40: (150, 90, 220) counts, while white text at (255,
                                    // 255, 255) doesn't, as its channels are equal.
                                    if (GetBValue(pixel) > 150 && GetBValue(pixel) > GetRValue(pixel) + 40 &&
                                        GetBValue(pixel) > GetGValue(pixel) + 40) {
                                        lowestArtworkRow = y;
                                    }
                                }
                            }
                            EXPECT_GT(lowestArtworkRow, 0) << "the illustration is drawn";
                            EXPECT_LT(lowestArtworkRow, statusTop);
                            const std::string language = GetParam();
                            saveScreenshot(dialog->hwnd(), L"progress-incomplete-" +
                                                               std::wstring(language.begin(), language.end()));
                            pressKey(VK_TAB);
                        },
                        [&] {
                            EXPECT_EQ(GetFocus(), dialog->closeButtonWindow());
                            dialogtest::pressKey(VK_RETURN);
                        }});
    // The script is set up before this call because DoModal blocks until the dialog ends; Return
    // on the focused Close button then gives IDCANCEL.
    EXPECT_EQ(dialog->DoModal(nullptr), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Languages, UninstallIncompleteRightToLeft, ::testing::Values("Arabic", "Hebrew"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
