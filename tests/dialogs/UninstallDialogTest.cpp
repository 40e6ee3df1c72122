/*
 * Runs the uninstall progress dialog through scripted steps and checks its texts, pixels, focus,
 * announcements and geometry, and when it may be closed. A step usually posts a report or sends
 * input, and a later step checks the effect, so that the dialog can handle the messages in
 * between. The dialog refuses to close while the uninstall runs, so a script has to report the end
 * before its closing input, or run would not return; finishAndClose supplies both as a common
 * tail. One table of closing attempts serves two suites: while running all of them must fail, and
 * once finished three of them must close the dialog with IDOK.
 */
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "webinstaller/DpiUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using dialogtest::ModalScript;
using Step = ModalScript::Step;

// The same colour as barFill, 0x64, 0xB4, 0xFA being 100, 180, 250. The area searched for the
// percentage therefore has to end above the bar: it stops at y 240 and the bar starts at 244.
constexpr COLORREF percentageColor = RGB(0x64, 0xB4, 0xFA);
constexpr COLORREF barFill = RGB(100, 180, 250);
constexpr COLORREF barTrack = RGB(143, 143, 143);

using dialogtest::windowText;
using dialogtest::isVisible;

// A point of the 400 x 354 glow picture, where it lands on the stretched client area.
POINT glowPoint(HWND dialog, int x, int y) {
    // MulDiv multiplies before it divides and rounds to the nearest pixel. On a client area of 400
    // x 266, for instance, the picture's point (200, 60) lands at (200, 45).
    const RECT client = dialogtest::clientRect(dialog);
    return POINT{MulDiv(x, client.right, 400), MulDiv(y, client.bottom, 354)};
}

class UninstallDialogTest : public dialogtest::ProgressDialogTest {
protected:
    // Judged by what the user can see: the Done button is hidden until the end has been reported.
    bool isFinished() const { return isVisible(dialog->doneButtonWindow()); }

    // The steps that finish the uninstall and close the dialog as a user would.
    std::vector<Step> finishAndClose() {
        // Two steps and not one, because an Escape handled before the finish would be ignored and
        // the dialog would stay open.
        return {[this] { reportFromWorker([](UninstallDialog& view) { view.postFinished(); }); },
                [] { dialogtest::pressKey(VK_ESCAPE); }};
    }

    // Appends to its own copy of the first list, so the checks of a test run before the steps that
    // end the dialog.
    std::vector<Step> then(std::vector<Step> first, std::vector<Step> second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

};

TEST_F(UninstallDialogTest, RunsWithTheBarFocusedAndTheBlueLook) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    const INT_PTR result = run(then(
        {[this] {
            using namespace dialogtest;
            EXPECT_EQ(GetFocus(), dialog->progressBarWindow());
            EXPECT_TRUE(isVisible(dialog->progressBarWindow()));
            EXPECT_FALSE(isVisible(dialog->doneButtonWindow()));
            EXPECT_EQ(dialog->statusText(), L"Uninstalling Talvo...");
            EXPECT_EQ(dialog->percentageText(), L"0%");
            EXPECT_EQ(windowText(dialog->hwnd()), L"Talvo uninstaller");
            // The bar's accessible name joins the status, the percentage and the key hint with
            // commas, so the focused control alone tells all three.
            EXPECT_EQ(windowText(dialog->progressBarWindow()),
                      L"Uninstalling Talvo...,0%,Press space bar to get current progress.");
            EXPECT_EQ(windowText(dialog->doneButtonWindow()), L"Done");

            const auto picture = captureClient(dialog->hwnd());
            EXPECT_TRUE(containsColor(*picture, RECT{18, 210, 120, 240}, percentageColor));
            const POINT glow = glowPoint(dialog->hwnd(), 200, 60);
            const COLORREF blue = pixelAt(*picture, glow.x, glow.y);
            // The look is judged by which channel leads and not by an exact colour. The floor of
            // 0x20 below keeps out a nearly black pixel such as (0, 0, 1), which would pass the
            // two comparisons.
            EXPECT_GT(GetBValue(blue), GetRValue(blue));
            EXPECT_GT(GetBValue(blue), GetGValue(blue));
            EXPECT_GE(GetBValue(blue), 0x20);
            saveScreenshot(dialog->hwnd(), L"progress-running");
        }},
        finishAndClose()));
    EXPECT_EQ(result, IDOK);
}

TEST_F(UninstallDialogTest, ProgressShowsThePercentageAndFillsTheBar) {
    const INT_PTR result = run(then(
        {[this] { reportFromWorker([](UninstallDialog& view) { view.postProgress(37); }); },
         [this] {
             using namespace dialogtest;
             EXPECT_EQ(dialog->percentageText(), L"37%");
             // 37 of 100 fills 135 of the bar's 366 pixels.
             const auto bar = captureClient(dialog->progressBarWindow());
             // 37 % of 366 is 135.4, so the columns 130 and 140 lie about five pixels to either
             // side of the boundary, and rounding cannot change the result.
             EXPECT_EQ(pixelAt(*bar, 130, 2), barFill);
             EXPECT_EQ(pixelAt(*bar, 140, 2), barTrack);
             EXPECT_TRUE(containsColor(*captureClient(dialog->hwnd()), RECT{18, 210, 120, 240}, percentageColor));
         }},
        finishAndClose()));
    EXPECT_EQ(result, IDOK);
}

TEST_F(UninstallDialogTest, FinishingShowsDoneFocusedAndTheWarmLook) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    const INT_PTR result = run({
        [this] { reportFromWorker([](UninstallDialog& view) { view.postProgress(80); view.postFinished(); }); },
        [this] {
            using namespace dialogtest;
            EXPECT_TRUE(isVisible(dialog->doneButtonWindow()));
            EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
            EXPECT_FALSE(isVisible(dialog->progressBarWindow()));
            EXPECT_EQ(dialog->statusText(), L"Talvo uninstalled");

            const RECT client = clientRect(dialog->hwnd());
            const RECT done = rectInParent(dialog->doneButtonWindow());
            EXPECT_EQ(client.right - done.right, 20);
            EXPECT_EQ(client.bottom - done.bottom, 20);
            EXPECT_EQ(heightOf(done), 32);

            const auto picture = captureClient(dialog->hwnd());
            // The same area held this colour while the uninstall ran, so its absence shows that
            // the percentage is gone.
            EXPECT_FALSE(containsColor(*picture, RECT{18, 210, 120, 240}, percentageColor));
            // Read 6 px inside the right edge at half height, to meet the button's fill and not
            // its border.
            EXPECT_EQ(pixelAt(*picture, done.right - 6, (done.top + done.bottom) / 2), RGB(0xF9, 0xF9, 0xF9));
            const POINT glow = glowPoint(dialog->hwnd(), 200, 60);
            const COLORREF warm = pixelAt(*picture, glow.x, glow.y);
            // The reverse of the running look at the same point: red and green now both exceed
            // blue.
            EXPECT_GT(GetRValue(warm), GetBValue(warm));
            EXPECT_GT(GetGValue(warm), GetBValue(warm));
            saveScreenshot(dialog->hwnd(), L"progress-finished");
            pressKey(VK_RETURN);
        },
    });
    EXPECT_EQ(result, IDOK);
}

// The attempt receives the dialog's handle when it runs, since no window exists when the table is
// built. Attempts aimed at the focused control ignore it.
struct AttemptCase {
    const char* name;
    std::function<void(HWND dialog)> attempt;
};

// googletest finds this overload by argument type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const AttemptCase& attempt, std::ostream* out) { *out << attempt.name; }

// The order matters: the suite for the finished dialog picks entries 4 to 6 by index, so a new
// attempt belongs at the end. In the Alt+F4 message the last argument holds a repeat count of 1
// and bit 29, which marks Alt as held down.
const AttemptCase closingAttempts[] = {
    {"EscapeOnTheBar", [](HWND) { dialogtest::pressKey(VK_ESCAPE); }},
    {"EscapeOnTheDialog", [](HWND dialog) { dialogtest::pressKeyOn(dialog, VK_ESCAPE); }},
    {"Return", [](HWND) { dialogtest::pressKey(VK_RETURN); }},
    {"Space", [](HWND) { dialogtest::pressKey(VK_SPACE); }},
    {"AltF4", [](HWND) { PostMessageW(GetFocus(), WM_SYSKEYDOWN, VK_F4, 0x20000001); }},
    {"SystemMenuClose", [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"CloseMessage", [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }},
};

// WithParamInterface adds GetParam to a fixture that already derives from googletest's Test class.
class UninstallDialogWhileRunning : public UninstallDialogTest, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(UninstallDialogWhileRunning, CannotBeClosed) {
    // The result alone would not show a failure, as an attempt that closed the dialog with IDOK
    // would look the same. This flag turns true only if the step after the attempt still finds the
    // window, unfinished and with the focus on the bar.
    bool stillRunning = false;
    const INT_PTR result = run(then({[this] { GetParam().attempt(dialog->hwnd()); },
                                     [this, &stillRunning] {
                                         stillRunning = IsWindow(dialog->hwnd()) && !isFinished() &&
                                                        GetFocus() == dialog->progressBarWindow();
                                     }},
                                    finishAndClose()));
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(result, IDOK);
}

INSTANTIATE_TEST_SUITE_P(Attempts, UninstallDialogWhileRunning, ::testing::ValuesIn(closingAttempts),
                         [](const ::testing::TestParamInfo<AttemptCase>& info) { return info.param.name; });

class UninstallDialogOnceFinished : public UninstallDialogTest, public ::testing::WithParamInterface<AttemptCase> {};

// Alt+F4, the system menu's or the taskbar's Close end the finished dialog as Done does.
TEST_P(UninstallDialogOnceFinished, ClosesAsDoneDoes) {
    // No closing step follows the attempt, so only the attempt itself can end the run.
    const INT_PTR result = run({
        [this] { reportFromWorker([](UninstallDialog& view) { view.postFinished(); }); },
        [this] { GetParam().attempt(dialog->hwnd()); },
    });
    EXPECT_EQ(result, IDOK);
}

INSTANTIATE_TEST_SUITE_P(Attempts, UninstallDialogOnceFinished,
                         ::testing::Values(closingAttempts[4], closingAttempts[5], closingAttempts[6]),
                         [](const ::testing::TestParamInfo<AttemptCase>& info) { return info.param.name; });

// Checks by itself the finish and Escape that other tests use as their tail.
TEST_F(UninstallDialogTest, EscapeClosesOnceFinished) {
    EXPECT_EQ(run(finishAndClose()), IDOK);
}

TEST_F(UninstallDialogTest, ClickingDoneCloses) {
    const INT_PTR result = run({
        [this] { reportFromWorker([](UninstallDialog& view) { view.postFinished(); }); },
        [this] {
            const RECT done = dialogtest::clientRect(dialog->doneButtonWindow());
            // The point is in the button's own client coordinates, its centre. Moving, pressing
            // and releasing are separate steps, so the button can handle each before the next.
            dialogtest::moveMouseTo(dialog->doneButtonWindow(), POINT{done.right / 2, done.bottom / 2});
        },
        [] { dialogtest::pressLeftButton(); },
        [] { dialogtest::releaseLeftButton(); },
    });
    EXPECT_EQ(result, IDOK);
}

// The reports are made before the window exists; the other two fields are the state it must show
// when it appears.
struct EarlyCase {
    const char* name;
    std::function<void(UninstallDialog&)> reports;
    const wchar_t* percentage;
    bool finished;
};

void PrintTo(const EarlyCase& early, std::ostream* out) { *out << early.name; }

// The last case reverses the order: a progress report after the finish still changes the
// percentage to 80%, but does not take the dialog back to running.
const EarlyCase earlyCases[] = {
    {"ProgressOnly", [](UninstallDialog& view) { view.postProgress(20); view.postProgress(40); }, L"40%", false},
    {"ProgressThenFinished",
     [](UninstallDialog& view) {
         view.postProgress(20);
         view.postFinished();
     },
     L"20%", true},
    {"FinishedThenProgress",
     [](UninstallDialog& view) {
         view.postFinished();
         view.postProgress(80);
     },
     L"80%", true},
};

class UninstallDialogEarlyReports : public UninstallDialogTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(UninstallDialogEarlyReports, AreShownWhenTheWindowAppears) {
    // Called before run, so the dialog has to keep these reports until it has a window to show
    // them in.
    reportFromWorker(GetParam().reports);
    // Where the case has already finished, the common tail reports the finish a second time, which
    // must leave the dialog closable.
    const INT_PTR result = run(then({[this] {
                                         EXPECT_EQ(dialog->percentageText(), GetParam().percentage);
                                         EXPECT_EQ(isFinished(), GetParam().finished);
                                         EXPECT_EQ(GetFocus(), GetParam().finished ? dialog->doneButtonWindow()
                                                                                   : dialog->progressBarWindow());
                                     }},
                                    finishAndClose()));
    EXPECT_EQ(result, IDOK);
}

INSTANTIATE_TEST_SUITE_P(Sequences, UninstallDialogEarlyReports, ::testing::ValuesIn(earlyCases),
                         [](const ::testing::TestParamInfo<EarlyCase>& info) { return info.param.name; });

TEST_F(UninstallDialogTest, EndsInTheStateOfTheLastReportWhenTheWorkerRacesTheWindow) {
    // The worker starts before the dialog, as in the program; some reports come before the
    // window exists and some after.
    std::thread worker([view = dialog] {
        // Yielding after each report gives the window's thread a chance to run in between. However
        // the two interleave, one thread makes the reports in order, so the last state is 80 % and
        // finished.
        for (int percent : {20, 40, 80}) {
            view->postProgress(percent);
            std::this_thread::yield();
        }
        view->postFinished();
    });
    // Joining in the first step guarantees that all reports have been posted before the second
    // step checks the result.
    const INT_PTR result = run({
        [&worker] { worker.join(); },
        [this] {
            EXPECT_TRUE(isFinished());
            EXPECT_EQ(dialog->percentageText(), L"80%");
            EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
            dialogtest::pressKey(VK_ESCAPE);
        },
    });
    // Needed if run comes back without the first step having run: destroying a std::thread that is
    // still joinable ends the process.
    if (worker.joinable()) {
        worker.join();
    }
    EXPECT_EQ(result, IDOK);
}

// At namespace scope because a WinEvent callback gets no pointer for user data. It outlives a
// test, so a test has to clear it before use.
std::vector<HWND> nameChanges;

void CALLBACK recordNameChange(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
    // Keeps only changes to a window's own client object, not to its other parts or to child
    // elements.
    if (event == EVENT_OBJECT_NAMECHANGE && objectId == OBJID_CLIENT && childId == CHILDID_SELF) {
        nameChanges.push_back(window);
    }
}

TEST_F(UninstallDialogTest, SpaceOnTheBarNamesItAfterTheCurrentProgress) {
    nameChanges.clear();
    // Limited to this process and thread. Out-of-context events arrive through the message loop of
    // the thread that set the hook, so the dialog's modal loop delivers them and the list needs no
    // lock.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                               &recordNameChange, GetCurrentProcessId(), GetCurrentThreadId(),
                                               WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const INT_PTR result = run(then(
        {[this] { reportFromWorker([](UninstallDialog& view) { view.postProgress(40); }); },
         [] { dialogtest::pressKey(VK_SPACE); },
         [this] {
             EXPECT_EQ(windowText(dialog->progressBarWindow()), L"40 percent complete");
             // The changed text alone is not enough: assistive technology learns of a new name
             // through this event.
             EXPECT_NE(std::find(nameChanges.begin(), nameChanges.end(), dialog->progressBarWindow()),
                       nameChanges.end());
             EXPECT_FALSE(isFinished());
             reportFromWorker([](UninstallDialog& view) { view.postProgress(80); });
         },
         [] { dialogtest::pressKey(VK_SPACE); },
         [this] { EXPECT_EQ(windowText(dialog->progressBarWindow()), L"80 percent complete"); }},
        finishAndClose()));
    UnhookWinEvent(hook);
    EXPECT_EQ(result, IDOK);
}

TEST_F(UninstallDialogTest, AnnouncesEachProgressStepAndTheEndOnceAsLiveRegions) {
    // Created before run, so that it is already recording when the first report arrives.
    const dialogtest::LiveRegionRecorder liveRegions;
    HWND statusWindow = nullptr;
    const INT_PTR result = run({
        [this] {
            // A repeated and a refused value are no new step.
            reportFromWorker([](UninstallDialog& view) {
                // Of 20, 20, 40, 140 and 80, the second 20 repeats the value and 140 exceeds 100,
                // which leaves three announcements: 20, 40 and 80.
                view.postProgress(20);
                view.postProgress(20);
                view.postProgress(40);
                view.postProgress(140);
                view.postProgress(80);
            });
        },
        [this, &statusWindow] {
            // Looks up the status label by its current text. This has to come before the finish is
            // posted, because the text changes then while the window handle stays valid for the
            // comparison at the end.
            for (HWND child = GetWindow(dialog->hwnd(), GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                if (windowText(child) == dialog->statusText()) {
                    statusWindow = child;
                }
            }
            // The second finish must add no announcement; the expected list holds the closing text
            // once.
            reportFromWorker([](UninstallDialog& view) {
                view.postFinished();
                view.postFinished();
            });
        },
        [] { dialogtest::pressKey(VK_ESCAPE); },
    });
    const std::vector<dialogtest::WinEventRecorder::Event> liveRegionEvents = liveRegions.announcements();
    EXPECT_EQ(result, IDOK);

    const std::vector<std::pair<std::wstring, bool>> expected = {
        {L"20 percent complete", true}, {L"40 percent complete", true}, {L"80 percent complete", true},
        {L"Talvo uninstalled", false}};
    // Fatal on purpose, as the loop below indexes the events by the expected count and also reads
    // entry 0.
    ASSERT_EQ(liveRegionEvents.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(liveRegionEvents[index].name, expected[index].first) << index;
        // The flag marks announcements that must come from the same window as the first. The
        // closing one must come from the status label instead.
        if (expected[index].second) {
            EXPECT_EQ(liveRegionEvents[index].window, liveRegionEvents[0].window) << index;
        } else {
            EXPECT_NE(liveRegionEvents[index].window, liveRegionEvents[0].window);
            EXPECT_EQ(liveRegionEvents[index].window, statusWindow);
        }
    }
}

TEST_F(UninstallDialogTest, TabLandsOnTheOneVisibleTarget) {
    const INT_PTR result = run({
        [] { dialogtest::pressKey(VK_TAB); },
        [this] {
            EXPECT_EQ(GetFocus(), dialog->progressBarWindow());
            // Sent to the dialog itself this time and not to the focused control; the focus still
            // has to end up on the bar.
            dialogtest::pressKeyOn(dialog->hwnd(), VK_TAB);
        },
        [this] {
            EXPECT_EQ(GetFocus(), dialog->progressBarWindow());
            reportFromWorker([](UninstallDialog& view) { view.postFinished(); });
        },
        [] { dialogtest::pressKey(VK_TAB); },
        [this] {
            EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
            dialogtest::pressKey(VK_ESCAPE);
        },
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(UninstallDialogTest, HasItsGeometryAt96DpiAndDragsEverywhere) {
    const INT_PTR result = run(then(
        {[this] {
            using namespace dialogtest;
            // The sizes below are in pixels at 96 DPI, so at another scale the rest of the step
            // would mean nothing.
            ASSERT_EQ(DpiUtils::getDpiForWindow(dialog->hwnd()), 96);
            const RECT window = windowRect(dialog->hwnd());
            EXPECT_EQ(widthOf(window), 416);
            EXPECT_EQ(heightOf(window), 274);

            const RECT bar = rectInParent(dialog->progressBarWindow());
            EXPECT_EQ(bar.left, 20);
            EXPECT_EQ(bar.top, 244);
            EXPECT_EQ(widthOf(bar), 366);
            EXPECT_EQ(heightOf(bar), 4);

            HWND first = FindWindowExW(dialog->hwnd(), nullptr, L"TalvoLabel", nullptr);
            HWND second = FindWindowExW(dialog->hwnd(), first, L"TalvoLabel", nullptr);
            RECT labels[] = {rectInParent(first), rectInParent(second)};
            // FindWindowExW walks the children in z-order, which need not be top to bottom, so the
            // labels are sorted by position before they are compared.
            std::sort(std::begin(labels), std::end(labels), [](const RECT& a, const RECT& b) { return a.top < b.top; });
            EXPECT_EQ(labels[0].left, 18);
            EXPECT_EQ(labels[0].top, 160);
            EXPECT_EQ(widthOf(labels[0]), 380);
            EXPECT_EQ(labels[1].left, 18);
            EXPECT_EQ(labels[1].top, 210);
            EXPECT_EQ(widthOf(labels[1]), 380);

            for (POINT point : {POINT{5, 5}, POINT{200, 100}, POINT{300, 250}}) {
                ClientToScreen(dialog->hwnd(), &point);
                // WM_NCHITTEST carries screen coordinates, hence the conversion above. With
                // HTCAPTION as the answer Windows treats the point as title bar, so dragging there
                // moves the window.
                EXPECT_EQ(SendMessageW(dialog->hwnd(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)), HTCAPTION);
            }
        }},
        finishAndClose()));
    EXPECT_EQ(result, IDOK);
}

}  // namespace
