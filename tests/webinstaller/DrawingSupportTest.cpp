#include "UiTestSupport.h"
#include "logging/LogLevel.h"
#include "resources/ResourceIds.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/FramelessCaption.h"
#include "webinstaller/GlowBitmap.h"
#include "webinstaller/PngResource.h"

#include <gtest/gtest.h>

namespace {

using ember::RootLoggerLevel;

class DrawingSupport : public uitest::ControlTest {};

constexpr ArgbColor alphaOf(ArgbColor color) { return color >> 24; }

TEST_F(DrawingSupport, GlowIsTransparentOutsideItsSpots) {
    const GlowSpec first{0x640353A8, 0.82f, -100, -170, 800, 340};
    const GlowSpec second{0x64875AE0, 0.7f, 20, -170, 600, 450};
    const auto glow = createGlowBitmap(400, 354, first, second);
    ASSERT_EQ(glow->GetWidth(), 400u);
    ASSERT_EQ(glow->GetHeight(), 354u);

    // Bottom corners lie outside both ellipses.
    EXPECT_EQ(alphaOf(uitest::pixelAt(*glow, 2, 352)), 0u);
    EXPECT_EQ(alphaOf(uitest::pixelAt(*glow, 397, 352)), 0u);
    // Near the centres the light shows, never stronger than the two centre colours together.
    const ArgbColor centre = uitest::pixelAt(*glow, 300, 5);
    EXPECT_GT(alphaOf(centre), 0u);
    EXPECT_LE(alphaOf(centre), 0xC8u);
    EXPECT_GT(alphaOf(uitest::pixelAt(*glow, 320, 100)), 0u);
}

TEST_F(DrawingSupport, MissingImageResourceLogsThreeLinesAndGivesNothing) {
    EXPECT_EQ(loadPngResource(9999), nullptr);
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              (std::vector<std::string>{"resourceHandle for ID 9999 is null!", "imageSize is null!",
                                        "pointer to data resource is null!"}));
}

TEST_F(DrawingSupport, IllustrationsDecodeFromResources) {
    for (const int id : {IDR_PROGRESS_IMAGE, IDR_FINISHED_IMAGE}) {
        const auto image = loadPngResource(id);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(image->GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(image->GetWidth(), 300u) << id;
        EXPECT_EQ(image->GetHeight(), 300u) << id;
    }
    EXPECT_TRUE(uitest::loggedMessages(RootLoggerLevel::Error).empty());
}

TEST_F(DrawingSupport, CaptionBecomesClientAreaWhileFramesKeepTheirSize) {
    const int dpi = DpiUtils::getDpiForWindow(host->hwnd());
    const int side = DpiUtils::getSystemMetricsForDpi(SM_CXFRAME, dpi) +
                     DpiUtils::getSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
    const int bottom = DpiUtils::getSystemMetricsForDpi(SM_CYFRAME, dpi) +
                       DpiUtils::getSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);

    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = RECT{100, 50, 500, 350};
    EXPECT_EQ(extendClientOverCaption(host->hwnd(), TRUE, &params), 0);
    EXPECT_EQ(params.rgrc[0].left, 100 + side);
    EXPECT_EQ(params.rgrc[0].top, 50);
    EXPECT_EQ(params.rgrc[0].right, 500 - side);
    EXPECT_EQ(params.rgrc[0].bottom, 350 - bottom);
}

TEST_F(DrawingSupport, CaptionLeavesTheWindowRectangleQueryToTheSystem) {
    // Without valid-rectangle calculation the message is the system's: a popup without
    // frame keeps its rectangle as its client area.
    RECT rect{100, 50, 500, 350};
    EXPECT_EQ(extendClientOverCaption(host->hwnd(), FALSE, reinterpret_cast<NCCALCSIZE_PARAMS*>(&rect)), 0);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(rect.bottom, 350);
}

}  // namespace
