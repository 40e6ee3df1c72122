#include "webinstaller/DpiUtils.h"

#include "UiTestSupport.h"
#include "logging/LogLevel.h"
#include "webinstaller/FontSizes.h"

#include <gtest/gtest.h>

namespace {

using ember::RootLoggerLevel;

struct ScaleCase {
    int value;
    int dpi;
    int expected;
};

class DpiScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DpiScale, RoundsToNearestLikeMulDiv) {
    EXPECT_EQ(DpiUtils::scale(GetParam().value, GetParam().dpi), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DpiScale,
                         ::testing::Values(ScaleCase{32, 144, 48}, ScaleCase{7, 120, 9}, ScaleCase{20, 96, 20},
                                           ScaleCase{1, 144, 2}, ScaleCase{-100, 144, -150}, ScaleCase{0, 192, 0}));

TEST(DpiScalePairs, ScalesEveryMember) {
    const POINT point = DpiUtils::scalePoint(POINT{12, 7}, 144);
    EXPECT_EQ(point.x, 18);
    EXPECT_EQ(point.y, 11);
    const RECT rect = DpiUtils::scaleRect(RECT{20, 244, 386, 248}, 144);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 366);
    EXPECT_EQ(rect.right, 579);
    EXPECT_EQ(rect.bottom, 372);
}

TEST(FontSizesForDpi, ScalesTheFiveSizes) {
    const FontSizes at96 = makeFontSizes(96);
    EXPECT_EQ(at96.extraSmall, 12);
    EXPECT_EQ(at96.small, 14);
    EXPECT_EQ(at96.medium, 16);
    EXPECT_EQ(at96.large, 20);
    EXPECT_EQ(at96.extraLarge, 26);

    const FontSizes at144 = makeFontSizes(144);
    EXPECT_EQ(at144.extraSmall, 18);
    EXPECT_EQ(at144.small, 21);
    EXPECT_EQ(at144.medium, 24);
    EXPECT_EQ(at144.large, 30);
    EXPECT_EQ(at144.extraLarge, 39);
}

class DpiOfWindows : public uitest::ControlTest {};

TEST_F(DpiOfWindows, EachWindowIsAskedAndAHandleWithoutOneGetsTheLastDpi) {
    // A dialog made after a change of scale must not take an earlier window's DPI; where the
    // system has no answer (no window), the last DPI obtained stands in. Nothing is logged.
    const int first = DpiUtils::getDpiForWindow(host->hwnd());
    EXPECT_EQ(first, static_cast<int>(GetDpiForWindow(host->hwnd())));
    uitest::clearLog();

    const HWND second = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(DpiUtils::getDpiForWindow(second), static_cast<int>(GetDpiForWindow(second)));
    DestroyWindow(second);
    EXPECT_EQ(DpiUtils::getDpiForWindow(nullptr), first);
    EXPECT_EQ(DpiUtils::getDpiForWindow(reinterpret_cast<HWND>(0x7ead)), first);
    EXPECT_TRUE(uitest::loggedMessages(RootLoggerLevel::Info).empty());
    EXPECT_TRUE(uitest::loggedMessages(RootLoggerLevel::Error).empty());
}

TEST_F(DpiOfWindows, ProcessIsDpiAwareAfterSetup) {
    // Wine refuses per-monitor-v2, so the fallback runs and logs why.
    DpiUtils::setDpiAwareness();
    EXPECT_TRUE(IsProcessDPIAware());
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              std::vector<std::string>{"Unable to set DPI Awarness context PerMonitorV2, fallback to ProcessDpiAware"});
}

TEST_F(DpiOfWindows, MetricsForDpiAreLookedUpEveryTime) {
    const int frame = DpiUtils::getSystemMetricsForDpi(SM_CXFRAME, 96);
    EXPECT_EQ(DpiUtils::getSystemMetricsForDpi(SM_CXFRAME, 96), frame);
    const auto infos = uitest::loggedMessages(RootLoggerLevel::Info);
    const auto errors = uitest::loggedMessages(RootLoggerLevel::Error);
    EXPECT_EQ(infos.size() + errors.size(), 2u);
}

}  // namespace
