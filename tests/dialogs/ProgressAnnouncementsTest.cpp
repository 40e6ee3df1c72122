// What a screen reader learns of the progress dialog while the uninstall runs: the bar's role
// and value through the accessibility property service (recorded here, as Wine's answers every
// annotation with E_NOTIMPL), the live-region events a hook receives, polite for the steps and
// assertive for the end only, and every label named by the text it shows. The focused bar
// carries a focus mark.

#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "RecordedAnnotations.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/AccPropService.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using dialogtest::Annotation;
using dialogtest::Annotations;
using dialogtest::ModalScript;
using dialogtest::RecordingService;
using dialogtest::WinEventRecorder;

// Annotations are looked up by window and property, so these identifiers must equal the ones the
// dialog annotates with, or find() comes back with null.
constexpr GUID roleProperty = {0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
constexpr GUID valueProperty = {0x123fe443, 0x211a, 0x4615, {0x95, 0x27, 0xc4, 0x5a, 0x7e, 0x93, 0x71, 0x7a}};
constexpr GUID liveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG politeSetting = 1;
constexpr LONG assertiveSetting = 2;
constexpr COLORREF focusMarkColor = RGB(0x64, 0xB4, 0xFA);

using dialogtest::windowText;

// The names a screen reader reads for the dialog's shown labels.
std::vector<std::wstring> labelNames(HWND dialog) {
    std::vector<std::wstring> names;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        // Hidden labels are left out, so the result follows the dialog's state: the expected names
        // change once the run has ended.
        if (std::wstring(className) == L"TalvoLabel" && IsWindowVisible(child)) {
            names.push_back(windowText(child));
        }
    }
    // Children come in z-order, which the tests do not care about. Sorting here and in sorted()
    // makes the comparison independent of order while still counting duplicates.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the first child whose text matches exactly, or null if there is none. Unlike labelNames
// it looks at children of any class, hidden ones included.
HWND childNamed(HWND dialog, const std::wstring& name) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (windowText(child) == name) {
            return child;
        }
    }
    return nullptr;
}

std::vector<std::wstring> sorted(std::vector<std::wstring> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Runs each test on a fresh dialog whose accessibility annotations land in a record the test can
// read. The record is shared by every service the installed source creates, so it does not matter
// how often the dialog asks for one.
class ProgressAnnouncements : public ::testing::Test {
protected:
    void SetUp() override {
        dialogtest::ensureUiEnvironment();
        // Has to be in place before DoModal, so that annotations made while the dialog is being
        // built are recorded too.
        setAccPropServiceSource([this] { return std::make_unique<RecordingService>(annotations); });
    }
    // The source captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { setAccPropServiceSource(nullptr); }

    void expectBarValue(const std::wstring& expected) {
        const Annotation* value = annotations->find(dialog->progressBarWindow(), valueProperty);
        // Null means the bar was given no value at all. The ASSERT leaves this helper only, and
        // the calling step carries on.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text, expected);
    }

    void expectLabelsNamedByTheirText() {
        // The whole list is compared, so an additional visible label, or one with a stale name,
        // fails as well as a missing one.
        EXPECT_EQ(labelNames(dialog->hwnd()), sorted({dialog->statusText(), dialog->percentageText()}));
    }

    // Once the run ended with items left, the status line is named with the details after it.
    void expectIncompleteLabelsNamed() {
        // With status S and details D the expected names are "S,D" and "D". The percentage is no
        // longer among the visible labels.
        EXPECT_EQ(labelNames(dialog->hwnd()),
                  sorted({dialog->statusText() + L"," + dialog->detailsText(), dialog->detailsText()}));
    }

    // Declared before the dialog and therefore destroyed after it.
    std::shared_ptr<Annotations> annotations = std::make_shared<Annotations>();
    std::shared_ptr<UninstallDialog> dialog = std::make_shared<UninstallDialog>();
};

TEST_F(ProgressAnnouncements, BarHasItsRoleAndValueAndStepsArePoliteUntilTheAssertiveEnd) {
    // The lowest and highest event are the same, so nothing else is recorded. Recording starts
    // before the dialog opens, so an event raised while opening would show up in the counts below.
    WinEventRecorder liveRegions(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED);
    ModalScript script([this] { return dialog->hwnd(); },
                       {
                           [&] {
                               const HWND bar = dialog->progressBarWindow();
                               const Annotation* role = annotations->find(bar, roleProperty);
                               ASSERT_NE(role, nullptr);
                               EXPECT_EQ(role->number, ROLE_SYSTEM_PROGRESSBAR);
                               // The bar must carry a value from the start, before any progress
                               // has been posted.
                               expectBarValue(L"0%");
                               expectLabelsNamedByTheirText();
                               // Each step ends with its post and the next one checks the effect,
                               // which gives the dialog the chance to handle the message in
                               // between.
                               dialog->postProgress(40);
                           },
                           [&] {
                               expectBarValue(L"40%");
                               EXPECT_EQ(dialog->percentageText(), L"40%");
                               expectLabelsNamedByTheirText();
                               dialog->postProgress(70);
                           },
                           [&] {
                               expectBarValue(L"70%");
                               expectLabelsNamedByTheirText();
                               dialog->postFinished();
                           },
                           [&] {
                               const HWND bar = dialog->progressBarWindow();
                               // The lookup works because the finished status label is named by
                               // its text alone. After an incomplete end the name has the details
                               // appended, so that test uses statusLabelWindow() instead.
                               const HWND status = childNamed(dialog->hwnd(), dialog->statusText());
                               // One event from the bar for 40, one for 70 and one from the status
                               // line for the end. The initial 0% raises none, and finishing
                               // raises none on the bar.
                               EXPECT_EQ(liveRegions.windowsOf(EVENT_OBJECT_LIVEREGIONCHANGED),
                                         (std::vector<HWND>{bar, bar, status}))
                                   << "two steps, then the end";
                               for (const HWND region : liveRegions.windowsOf(EVENT_OBJECT_LIVEREGIONCHANGED)) {
                                   const Annotation* setting = annotations->find(region, liveSettingProperty);
                                   ASSERT_NE(setting, nullptr);
                                   // The bar must be marked with 1 and the status line with 2, so
                                   // progress does not interrupt speech but the end does.
                                   EXPECT_EQ(setting->number, region == bar ? politeSetting : assertiveSetting);
                               }
                               dialogtest::pressKey(VK_RETURN);
                           },
                       });
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
}

// An end with items left behind is told at once as well, through the same assertive status line.
TEST_F(ProgressAnnouncements, AnIncompleteEndIsAssertive) {
    WinEventRecorder liveRegions(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED);
    ModalScript script([this] { return dialog->hwnd(); },
                       {
                           [&] { dialog->postIncomplete(); },
                           [&] {
                               const std::vector<HWND> regions = liveRegions.windowsOf(EVENT_OBJECT_LIVEREGIONCHANGED);
                               // Exactly one event is expected, as no progress was posted. It has
                               // to be an ASSERT because regions[0] is read next.
                               ASSERT_EQ(regions.size(), 1u);
                               const Annotation* setting = annotations->find(regions[0], liveSettingProperty);
                               ASSERT_NE(setting, nullptr);
                               EXPECT_EQ(setting->number, assertiveSetting);
                               EXPECT_EQ(regions[0], dialog->statusLabelWindow());
                               expectIncompleteLabelsNamed();
                               dialogtest::pressKey(VK_ESCAPE);
                           },
                       });
    // An incomplete run closed with Escape reports IDCANCEL, where a finished one reports IDOK.
    EXPECT_EQ(dialog->DoModal(nullptr), IDCANCEL);
}

TEST_F(ProgressAnnouncements, TheFocusedBarShowsAFocusMark) {
    const auto markShown = [this] {
        // The bar's rectangle is in the dialog's client coordinates, the same as those of the
        // captured picture. A new picture is taken on each call, so the answer reflects the
        // current focus.
        const RECT bar = dialogtest::rectInParent(dialog->progressBarWindow());
        // The rows just above the bar, outside it.
        const RECT above{bar.left, bar.top - 3, bar.right, bar.top - 1};
        return dialogtest::containsColor(*dialogtest::captureClient(dialog->hwnd()), above, focusMarkColor);
    };
    ModalScript script([this] { return dialog->hwnd(); },
                       {
                           [&] {
                               // The test sets no focus itself: the dialog must open with the
                               // focus on the bar. Without that the mark checked next would mean
                               // nothing.
                               ASSERT_EQ(GetFocus(), dialog->progressBarWindow());
                               EXPECT_TRUE(markShown());
                               // The missing mark is checked in the next step, so the dialog can
                               // repaint first.
                               SetFocus(nullptr);
                           },
                           [&] {
                               EXPECT_FALSE(markShown()) << "no mark without the focus";
                               // The following step sends Enter to the Done button's own window,
                               // so closing does not rely on where the focus is after it was
                               // cleared above.
                               dialog->postFinished();
                           },
                           [&] { dialogtest::pressKeyOn(dialog->doneButtonWindow(), VK_RETURN); },
                       });
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
}

}  // namespace
