// In Arabic and Hebrew both dialogs are mirrored: texts start at the right and read right to
// left, the close part sits at the left, Cancel left of the action button, and the bar fills
// from the right. Names and the focus order stay as in any other language.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "localization/ResourceText.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::ModalScript;

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

using dialogtest::windowText;

// The horizontal extent of the pixels in `band` that `isInk` accepts; {-1, -1} when none.
template <typename Predicate>
std::pair<int, int> inkExtent(Gdiplus::Bitmap& picture, const RECT& band, Predicate isInk) {
    // The first value needs the test for a negative, because a minimum taken with -1 would stay at
    // -1; the second can take its maximum from -1 directly. Matches at x 30 and 40 in one row and
    // at 25 in the next give {25, 40}. Both ends are inclusive.
    std::pair<int, int> extent{-1, -1};
    for (int y = band.top; y < band.bottom; ++y) {
        for (int x = band.left; x < band.right; ++x) {
            if (isInk(dialogtest::pixelAt(picture, x, y))) {
                extent.first = extent.first < 0 ? x : std::min(extent.first, x);
                extent.second = std::max(extent.second, x);
            }
        }
    }
    return extent;
}

// `child`'s rectangle in its dialog's client area as the user sees it, from the left edge.
RECT seenInClient(HWND dialog, HWND child) {
    const RECT window = dialogtest::windowRect(dialog);
    // Half the difference between window and client width is one side's border, taking both sides
    // as equal: 416 over 400 gives 8. The left edge comes from this and not from ClientToScreen,
    // which in a mirrored window maps x 0 to the right edge. Only the y of that call is used
    // below.
    const int frame = (dialogtest::widthOf(window) - dialogtest::clientRect(dialog).right) / 2;
    POINT clientTop{0, 0};
    ClientToScreen(dialog, &clientTop);
    RECT rect = dialogtest::windowRect(child);
    OffsetRect(&rect, -(window.left + frame), -clientTop.y);
    return rect;
}

// All three channels must pass, so the blue of the bar's fill, with red at 100, does not count as
// text, and neither do the dim pixels at the edge of a glyph.
bool isLightText(COLORREF color) { return GetRValue(color) > 170 && GetGValue(color) > 170 && GetBValue(color) > 170; }

// The parameter is a language name, handed to the localization engine and added to the screenshot
// names, so each test runs once per language.
class RightToLeftTest : public ::testing::TestWithParam<const char*> {
protected:
    // A failed assertion here keeps the test body from running, so no layout is judged in a
    // language that did not load or does not read right to left. TearDown still runs in that case.
    void SetUp() override {
        dialogtest::ensureUiEnvironment();
        const std::string language = GetParam();
        // The first callback supplies the bytes of the localization table and the second the
        // language, which therefore comes from the test parameter.
        ASSERT_TRUE(LocalizationEngine::instance().initialize(
            [] { return readResourceBytes(nullptr, IDR_LOCALIZATION_TABLE, RT_HTML); },
            [language] { return language; }));
        ASSERT_TRUE(LocalizationEngine::instance().isRightToLeft());
    }

    // The engine is one shared instance, so without this a test that runs later in the same
    // process would still find Arabic or Hebrew set.
    void TearDown() override { LocalizationEngine::instance().initialize(); }

    // Widening the language byte by byte works because the parameters are plain ASCII:
    // "progress-running" with "Arabic" becomes "progress-running-Arabic".
    std::wstring shotName(const wchar_t* what) const {
        const std::string language = GetParam();
        return std::wstring(what) + L"-" + std::wstring(language.begin(), language.end());
    }
};

TEST_P(RightToLeftTest, ProgressDialogIsMirroredWithItsInkAtTheRight) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    auto dialog = std::make_shared<UninstallDialog>();
    // Posted before DoModal, so the first step already finds 40 % in the dialog.
    dialog->postProgress(40);
    // The script has to exist before DoModal, which returns only once the dialog has closed. It
    // gets the window through a callable because there is no handle yet at this point.
    ModalScript script([&dialog] { return dialog->hwnd(); },
                       {[&] {
                            using namespace dialogtest;
                            EXPECT_NE(GetWindowLongPtrW(dialog->hwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
                            EXPECT_EQ(GetFocus(), dialog->progressBarWindow());
                            EXPECT_NE(windowText(dialog->progressBarWindow()).find(L"40"), std::wstring::npos);
                            const auto picture = captureClient(dialog->hwnd());
                            const int width = clientRect(dialog->hwnd()).right;

                            // The status line (y 160 at 96 DPI) ends 18 px from the right edge.
                            const auto status = inkExtent(*picture, RECT{0, 160, width, 186}, isLightText);
                            // Without this check the -1 that stands for no ink would pass the
                            // upper bound on the next line.
                            ASSERT_GE(status.first, 0) << "no ink in the status line";
                            // The last inked pixel may stop up to 8 px short of the margin, as
                            // glyphs need not fill their cell. In a client area 400 px wide it has
                            // to lie from 374 to 382.
                            EXPECT_LE(status.second, width - 18);
                            EXPECT_GE(status.second, width - 18 - 8);
                            // Text laid out from the left would begin near x 18, so ink that
                            // starts beyond 22 shows that the line does not begin at the left
                            // margin.
                            EXPECT_GT(status.first, 18 + 4);

                            // The bar (366 x 4 at (20, 244)) fills 40 % from the right.
                            const RECT bar = seenInClient(dialog->hwnd(), dialog->progressBarWindow());
                            // Unmirrored, the bar spans 20 to 386. Mirrored, those distances count
                            // from the right edge, so at a width of 400 it spans 14 to 380.
                            EXPECT_EQ(bar.left, width - 386);
                            // Only the two inner rows of the four are scanned, which leaves out
                            // the bar's top and bottom edges.
                            const RECT onScreen{bar.left, 245, bar.right, 247};
                            const auto fill = inkExtent(*picture, onScreen,
                                                        [](COLORREF c) { return c == RGB(100, 180, 250); });
                            const auto track = inkExtent(*picture, onScreen,
                                                         [](COLORREF c) { return c == RGB(143, 143, 143); });
                            ASSERT_GE(fill.first, 0) << "no fill";
                            ASSERT_GE(track.first, 0) << "no track";
                            // The fill has to lie to the right of the track, with a pixel or two
                            // of overlap allowed where they meet.
                            EXPECT_GT(fill.first, track.second - 2);
                            EXPECT_NEAR(fill.second, onScreen.right - 1, 2);
                            // 40 % of 366 is 146.4. The 1 is added because both ends of the extent
                            // are inclusive.
                            EXPECT_NEAR(fill.second - fill.first + 1, 146, 4);

                            // The illustration moved to the left half.
                            const auto art = inkExtent(*picture, RECT{0, 40, width, 120},
                                                       [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) > 300; });
                            // The rightmost bright pixel of the band decides, so a single one in
                            // the right half fails the check.
                            EXPECT_LT(art.second, width / 2);
                            saveScreenshot(dialog->hwnd(), shotName(L"progress-running"));
                            // Posted last, after the checks and the screenshot of the running
                            // state; the next step looks at the finished one.
                            dialog->postFinished();
                        },
                        [&] {
                            using namespace dialogtest;
                            EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
                            // Done sits at the bottom left, 20 px from the edge.
                            const int width = clientRect(dialog->hwnd()).right;
                            const RECT done = windowRect(dialog->doneButtonWindow());
                            const RECT window = windowRect(dialog->hwnd());
                            // Both rectangles are in screen coordinates, which are not mirrored,
                            // so the difference is a true distance from the left edge.
                            EXPECT_LT(done.left - window.left, width / 2);
                            saveScreenshot(dialog->hwnd(), shotName(L"progress-finished"));
                            pressKey(VK_ESCAPE);
                        }});
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
}

TEST_P(RightToLeftTest, ConfirmDialogIsMirroredAndKeepsItsNamesAndFocusOrder) {
    if (dialogtest::ranInUndecoratedChild()) {
        return;
    }
    ConfirmDialog dialog(ConfirmDialogParams{text("UninstallConfirmContent"), text("UninstallButtonText"), true});
    ModalScript script([&dialog] { return dialog.hwnd(); },
                       {[&] {
                            using namespace dialogtest;
                            EXPECT_NE(GetWindowLongPtrW(dialog.hwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
                            EXPECT_EQ(GetFocus(), dialog.actionButtonWindow());
                            // Searching backwards from position 0 can match only at the start, so
                            // this asks whether the name begins with the label.
                            EXPECT_EQ(windowText(dialog.actionButtonWindow()).rfind(text("UninstallConfirmLabel"), 0),
                                      0u);
                            const RECT action = windowRect(dialog.actionButtonWindow());
                            const RECT cancel = windowRect(dialog.cancelButtonWindow());
                            // Compared on the screen, where a smaller x is further left even
                            // though the dialog's own coordinates run the other way.
                            EXPECT_LT(cancel.right, action.left);

                            const auto picture = captureClient(dialog.hwnd());
                            const int width = clientRect(dialog.hwnd()).right;
                            // The title line (y 47) ends 18 px from the right edge.
                            const auto title = inkExtent(*picture, RECT{0, 47, width, 68}, isLightText);
                            ASSERT_GE(title.first, 0) << "no ink in the title line";
                            EXPECT_LE(title.second, width - 18);
                            EXPECT_GE(title.second, width - 18 - 8);
                            // The close glyph is drawn in the leftmost 40 px of the caption strip.
                            const auto glyph = inkExtent(*picture, RECT{0, 8, 40, 26},
                                                         [](COLORREF c) { return GetRValue(c) > 100; });
                            // An empty extent fails here as well, since -1 is below 10, so no
                            // separate check for missing ink is needed.
                            EXPECT_GE(glyph.first, 10);
                            EXPECT_LE(glyph.second, 30);
                            saveScreenshot(dialog.hwnd(), shotName(L"confirm"));
                            pressKey(VK_TAB);
                        },
                        [&] {
                            // One Tab leads from the action button to Cancel although Cancel now
                            // sits to its left: the order follows the controls and not their place
                            // on the screen.
                            EXPECT_EQ(GetFocus(), dialog.cancelButtonWindow());
                            dialogtest::pressKey(VK_ESCAPE);
                        }});
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
}

// The parameter also serves as the suffix of the test name, which googletest accepts only if it is
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, RightToLeftTest, ::testing::Values("Arabic", "Hebrew"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
