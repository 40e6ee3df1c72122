#include "webinstaller/ProgressBar.h"

#include "UiTestSupport.h"
#include "logging/LogLevel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ember::RootLoggerLevel;
using webinstaller::ProgressBar;

constexpr COLORREF fillColor = RGB(100, 180, 250);
constexpr COLORREF trackColor = RGB(143, 143, 143);
// Taller than the dialog's 4 px bar so that the middle row is clear of the rounded corners.
constexpr int barHeight = 20;

class ProgressBarTest : public uitest::ControlTest {
protected:
    std::unique_ptr<ProgressBar> makeBar(int width) {
        return std::make_unique<ProgressBar>(host->hwnd(), fillColor, trackColor, 0, 100, 0, width, barHeight, 2, 2,
                                             20, 244);
    }

    static COLORREF middleRowPixel(ProgressBar& bar, int x) {
        UpdateWindow(bar.hwnd());
        return uitest::windowPixel(bar.hwnd(), x, barHeight / 2);
    }
};

struct FillCase {
    int value;
    int expectedRight;
};

class ProgressBarFill : public ProgressBarTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ProgressBarFill, FillEndsAtTheProportionalEdge) {
    auto bar = makeBar(366);
    bar->setValue(GetParam().value);
    EXPECT_EQ(bar->fillRight(), GetParam().expectedRight);
    if (GetParam().expectedRight > 0) {
        EXPECT_EQ(middleRowPixel(*bar, GetParam().expectedRight - 1), fillColor);
    }
    if (GetParam().expectedRight < 366) {
        EXPECT_EQ(middleRowPixel(*bar, GetParam().expectedRight), trackColor);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ProgressBarFill,
                         ::testing::Values(FillCase{50, 183}, FillCase{1, 4}, FillCase{37, 135}, FillCase{0, 0},
                                           FillCase{100, 366}));

TEST_F(ProgressBarTest, OutOfRangeValueIsRefusedAndLogged) {
    auto bar = makeBar(366);
    bar->setValue(40);
    bar->setValue(101);
    EXPECT_EQ(bar->getValue(), 40);
    bar->setValue(-1);
    EXPECT_EQ(bar->getValue(), 40);
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              (std::vector<std::string>{"Progress bar value out of range!", "Progress bar value out of range!"}));
    bar->setValue(100);
    EXPECT_EQ(middleRowPixel(*bar, 365), fillColor);
}

TEST_F(ProgressBarTest, WindowIsShownAtItsRectangleWithItsName) {
    auto bar = makeBar(366);
    EXPECT_TRUE(IsWindowVisible(bar->hwnd()));
    RECT placed{};
    GetWindowRect(bar->hwnd(), &placed);
    MapWindowPoints(nullptr, host->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 20);
    EXPECT_EQ(placed.top, 244);
    EXPECT_EQ(placed.right, 386);
    EXPECT_EQ(placed.bottom, 244 + barHeight);
    wchar_t name[32] = {};
    GetWindowTextW(bar->hwnd(), name, 32);
    EXPECT_STREQ(name, L"ProgressBar");
}

}  // namespace
