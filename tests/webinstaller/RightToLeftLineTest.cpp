// A right-to-left line reads from the right: its first word stands at the right end, joined
// and ordered by the text output, and the line ends where it was asked to end.

#include "UiTestSupport.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/ReadingDirection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TwoWordLine {
    const char* script;
    std::wstring longWordFirst;  // a long word, a space, a short word
};

void PrintTo(const TwoWordLine& line, std::ostream* out) { *out << line.script; }

const TwoWordLine twoWordLines[] = {
    {"Hebrew", L"\u05D4\u05D4\u05EA\u05E7\u05E0\u05D4 \u05E9\u05DC"},
    {"Arabic", L"\u0627\u0644\u062A\u062B\u0628\u064A\u062A \u0641\u064A"},
    // Joined forms and the lam-alef ligature are narrower than the letters one by one.
    {"ArabicLigature", L"\u0627\u0644\u0628\u0631\u0627\u0645\u062C \u0644\u0627"},
};

constexpr int areaWidth = 300;
constexpr int areaHeight = 40;
constexpr float lineEnd = 20.0f;  // from the right edge, as a left-to-right line starts at 20

unsigned alphaAt(Gdiplus::Bitmap& bitmap, int x, int y) { return uitest::pixelAt(bitmap, x, y) >> 24; }

bool columnHasInk(Gdiplus::Bitmap& bitmap, int x) {
    for (int y = 0; y < areaHeight; ++y) {
        if (alphaAt(bitmap, x, y) != 0) {
            return true;
        }
    }
    return false;
}

// The ink's span and its widest gap, the space between the two words.
struct Ink {
    int left = -1;
    int right = -1;
    int gapLeft = -1;
    int gapRight = -1;
};

Ink inkOf(Gdiplus::Bitmap& bitmap) {
    Ink ink;
    int gapStart = -1;
    for (int x = 0; x < areaWidth; ++x) {
        if (!columnHasInk(bitmap, x)) {
            gapStart = gapStart < 0 ? x : gapStart;
            continue;
        }
        if (ink.left >= 0 && gapStart >= 0 && x - gapStart > ink.gapRight - ink.gapLeft) {
            ink.gapLeft = gapStart;
            ink.gapRight = x;
        }
        ink.left = ink.left < 0 ? x : ink.left;
        ink.right = x;
        gapStart = -1;
    }
    return ink;
}

class RightToLeftLine : public uitest::ControlTest, public ::testing::WithParamInterface<TwoWordLine> {};

TEST_P(RightToLeftLine, PutsTheFirstWordAtTheRightAndEndsWhereAsked) {
    const auto picture = createArgbBitmap(areaWidth, areaHeight);
    {
        Gdiplus::Graphics graphics(picture.get());
        const auto font = createUiFont(20, uiFontStyle(false));
        const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        drawTextFromStart(graphics, GetParam().longWordFirst, *font, white, Gdiplus::PointF(lineEnd, 5.0f),
                          static_cast<float>(areaWidth), true, Gdiplus::StringFormat::GenericTypographic());

        const Ink ink = inkOf(*picture);
        ASSERT_GE(ink.left, 0) << "nothing drawn";
        ASSERT_GE(ink.gapLeft, 0) << "no space between the words";
        EXPECT_GT(ink.right - ink.gapRight, ink.gapLeft - ink.left) << "the long first word is not at the right";
        EXPECT_LE(ink.right, areaWidth - static_cast<int>(lineEnd));
        EXPECT_GE(ink.right, areaWidth - static_cast<int>(lineEnd) - 3);

        // Wrapping and button widths use the width of the line as drawn.
        const float measured = textWidthFromStart(graphics, GetParam().longWordFirst, *font, true, nullptr);
        EXPECT_NEAR(measured, ink.right - ink.left + 1, 3.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, RightToLeftLine, ::testing::ValuesIn(twoWordLines),
                         [](const ::testing::TestParamInfo<TwoWordLine>& info) { return std::string(info.param.script); });

}  // namespace
