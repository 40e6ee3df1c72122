/*
 * Turns geometry given at 96 DPI into pixels for one DPI and works out how much of the
 * illustration's place remains above texts that grow upwards. A layout is a plain value filled by
 * at(), and artworkAbove() reads its scaled members, so it needs a filled layout and a text top at
 * the same DPI.
 */
#include "dialogs/UninstallLayout.h"

#include "webinstaller/DpiUtils.h"

#include <algorithm>

namespace {

constexpr POINT titleOriginAt96{12, 7};
constexpr SIZE dialogSizeAt96{416, 274};
constexpr int labelLeftAt96 = 18;
constexpr int labelRightAt96 = 398;
constexpr int statusTopAt96 = 160;
constexpr int percentTopAt96 = 210;
// With the status at 160, both labels and the gap of 6 have 46 to share; a taller block starts
// higher than 160 instead of running past 206.
constexpr int incompleteTextsBottomAt96 = 206;
constexpr int detailsGapAt96 = 6;
// Texts that reach up to the illustration make it smaller, down to this size; below it, it
// gives way to them altogether.
constexpr int smallestArtworkAt96 = 48;
constexpr int artworkGapAt96 = 8;
constexpr SIZE doneButtonSizeAt96{60, 32};
constexpr SIZE twoButtonSizeAt96{70, 32};
constexpr int buttonGapAt96 = 8;
constexpr int buttonMarginAt96 = 20;
constexpr RECT progressRectAt96{20, 244, 386, 248};
constexpr int barCornerAt96 = 4;
constexpr int focusMarkGapAt96 = 3;
constexpr int focusMarkWidthAt96 = 2;
constexpr RECT imageRectAt96{260, 32, 360, 132};

SIZE scaleSize(SIZE size, int dpi) { return SIZE{DpiUtils::scale(size.cx, dpi), DpiUtils::scale(size.cy, dpi)}; }

}  // namespace

UninstallLayout UninstallLayout::at(int dpi) {
    using DpiUtils::scale;
    UninstallLayout layout{};
    layout.titleOrigin = DpiUtils::scalePoint(titleOriginAt96, dpi);
    layout.dialogRect = RECT{0, 0, scale(dialogSizeAt96.cx, dpi), scale(dialogSizeAt96.cy, dpi)};
    layout.fontSizes = makeFontSizes(dpi);
    layout.status = LabelPlacement{scale(labelLeftAt96, dpi), scale(statusTopAt96, dpi), scale(labelRightAt96, dpi)};
    layout.percent = LabelPlacement{scale(labelLeftAt96, dpi), scale(percentTopAt96, dpi), scale(labelRightAt96, dpi)};
    layout.progress = DpiUtils::scaleRect(progressRectAt96, dpi);
    layout.barCorner = scale(barCornerAt96, dpi);
    const int gap = scale(focusMarkGapAt96, dpi);
    // Built from the scaled bar and one scaled gap, so the distance is the same on all four sides
    // whatever the rounding. createControls() reads this distance back as the bar's focus mark
    // margin.
    layout.focusMark = RECT{layout.progress.left - gap, layout.progress.top - gap, layout.progress.right + gap,
                            layout.progress.bottom + gap};
    layout.focusMarkWidth = scale(focusMarkWidthAt96, dpi);
    layout.image = DpiUtils::scaleRect(imageRectAt96, dpi);
    layout.smallestArtwork = scale(smallestArtworkAt96, dpi);
    layout.artworkGap = scale(artworkGapAt96, dpi);
    layout.incompleteTextsBottom = scale(incompleteTextsBottomAt96, dpi);
    layout.detailsGap = scale(detailsGapAt96, dpi);
    layout.doneButtonSize = scaleSize(doneButtonSizeAt96, dpi);
    layout.twoButtonSize = scaleSize(twoButtonSizeAt96, dpi);
    layout.buttonMargin = scale(buttonMarginAt96, dpi);
    layout.buttonGap = scale(buttonGapAt96, dpi);
    return layout;
}

RECT UninstallLayout::artworkAbove(int textsTop) const {
    // At 96 DPI, texts at 140 or lower leave the full height of 100. Texts at 120 leave min(132,
    // 112) - 32 = 80, which gives 270, 32, 350, 112. Texts at 87 leave 47, less than 48, so the
    // side becomes 0 and the rectangle is empty.
    const int room = std::min<int>(image.bottom, textsTop - artworkGap) - image.top;
    const int side = room >= smallestArtwork ? room : 0;
    // The height also serves as the width, which relies on the image's place being square.
    const int left = (image.left + image.right - side) / 2;
    return RECT{left, image.top, left + side, image.top + side};
}
