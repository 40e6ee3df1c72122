// Under High Contrast every colour the dialogs draw with comes from the system colours, for
// each state of the controls; without it the program's own look stays.

#include "HighContrastPalettes.h"
#include "UiTestSupport.h"
#include "webinstaller/ArtworkDrawing.h"
#include "webinstaller/Button.h"
#include "webinstaller/DialogLook.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/Label.h"
#include "webinstaller/ProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using highcontrast::argbOf;
using highcontrast::Palette;
using webinstaller::DialogLook;

COLORREF paletteColor(const Palette& palette, int systemIndex) {
    for (size_t index = 0; index < highcontrast::paletteIndexes.size(); ++index) {
        if (highcontrast::paletteIndexes[index] == systemIndex) {
            return palette.colors[index];
        }
    }
    ADD_FAILURE() << "colour " << systemIndex << " is not in the palette";
    return 0;
}

bool bitmapContains(Gdiplus::Bitmap& bitmap, const RECT& area, ArgbColor color) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (uitest::pixelAt(bitmap, x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

class HighContrastTest : public uitest::ControlTest, public ::testing::WithParamInterface<const Palette*> {
protected:
    void SetUp() override {
        uitest::ControlTest::SetUp();
        highcontrast::setSystemColors(GetParam()->colors);
        highcontrast::setHighContrast(true);
    }

    ArgbColor system(int index) const { return argbOf(paletteColor(*GetParam(), index)); }

    highcontrast::SystemColorsRestorer restorer;
};

struct ChosenColor {
    const char* what;
    ArgbColor DialogLook::*field;
    int systemIndex;
};

TEST_P(HighContrastTest, EveryDialogColourIsASystemColour) {
    const DialogLook look = webinstaller::currentDialogLook();
    ASSERT_TRUE(look.highContrast);
    const ChosenColor table[] = {
        {"background", &DialogLook::background, COLOR_WINDOW},
        {"title", &DialogLook::titleText, COLOR_WINDOWTEXT},
        {"heading", &DialogLook::headingText, COLOR_WINDOWTEXT},
        {"body", &DialogLook::bodyText, COLOR_WINDOWTEXT},
        {"percentage", &DialogLook::accentText, COLOR_WINDOWTEXT},
        {"link", &DialogLook::linkText, COLOR_HOTLIGHT},
        {"link background", &DialogLook::linkBackground, COLOR_WINDOW},
    };
    for (const ChosenColor& row : table) {
        EXPECT_EQ(look.*row.field, system(row.systemIndex)) << row.what;
    }
    EXPECT_EQ(argbOf(look.barFill), system(COLOR_HIGHLIGHT));
    EXPECT_EQ(argbOf(look.barTrack), system(COLOR_WINDOW));
    EXPECT_EQ(argbOf(look.barTrackOutline), system(COLOR_WINDOWTEXT));
    EXPECT_FALSE(look.drawGlow);
    ASSERT_TRUE(look.artworkColor.has_value());
    EXPECT_EQ(*look.artworkColor, system(COLOR_WINDOWTEXT));
}

TEST_P(HighContrastTest, ButtonAndCaptionStatesUseTheirSystemColours) {
    const DialogLook look = webinstaller::currentDialogLook();
    for (const webinstaller::ButtonLook& button : {look.primaryButton, look.secondaryButton}) {
        EXPECT_EQ(button.colors.buttonFace, system(COLOR_BTNFACE)) << "normal face";
        EXPECT_EQ(button.colors.buttonText, system(COLOR_BTNTEXT)) << "normal text";
        EXPECT_EQ(button.colors.buttonFaceHover, system(COLOR_HIGHLIGHT)) << "hover face";
        EXPECT_EQ(button.textHover, system(COLOR_HIGHLIGHTTEXT)) << "hover text";
        EXPECT_EQ(button.colors.buttonFacePressed, system(COLOR_HOTLIGHT)) << "pressed face";
        EXPECT_EQ(button.textPressed, system(COLOR_WINDOW)) << "pressed text";
        EXPECT_EQ(button.colors.buttonBorder, system(COLOR_BTNTEXT)) << "outline";
        EXPECT_TRUE(button.outlined);
        EXPECT_TRUE(button.focusRectangle);
    }
    EXPECT_EQ(look.caption.brightGlyph, system(COLOR_WINDOWTEXT)) << "active title";
    EXPECT_EQ(look.caption.dimGlyph, system(COLOR_GRAYTEXT)) << "inactive title and disabled part";
    EXPECT_EQ(look.caption.closeHot, system(COLOR_HIGHLIGHT));
    EXPECT_EQ(look.caption.hotGlyph, system(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(look.caption.closeHotPressed, system(COLOR_HOTLIGHT));
    EXPECT_EQ(look.caption.hotPressedGlyph, system(COLOR_WINDOW));
}

struct ButtonState {
    const char* name;
    UINT message;  // 0 for the plain look
    int faceIndex;
    int textIndex;
};

TEST_P(HighContrastTest, RenderedButtonShowsEachStateInSystemColours) {
    const ButtonState states[] = {
        {"normal", 0, COLOR_BTNFACE, COLOR_BTNTEXT},
        {"hover", WM_MOUSEHOVER, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
        {"pressed", WM_LBUTTONDOWN, COLOR_HOTLIGHT, COLOR_WINDOW},
    };
    const DialogLook look = webinstaller::currentDialogLook();
    for (const ButtonState& state : states) {
        auto button = std::make_shared<webinstaller::Button>(host->hwnd(), L"OK", 16, PrimaryColors, 120, 32, 96, false);
        button->setLook(look.primaryButton);
        if (state.message != 0) {
            SendMessageW(button->hwnd(), state.message, 0, 0);
        }
        UpdateWindow(button->hwnd());
        uitest::pumpMessages();
        ASSERT_NE(button->bitmap, nullptr) << state.name;
        EXPECT_EQ(uitest::pixelAt(*button->bitmap, 6, 16), system(state.faceIndex)) << state.name;
        EXPECT_TRUE(bitmapContains(*button->bitmap, RECT{10, 6, 110, 26}, system(state.textIndex))) << state.name;
        button->DestroyWindow();
    }
}

TEST_P(HighContrastTest, FocusedButtonShowsADottedRectangle) {
    auto button = std::make_shared<webinstaller::Button>(host->hwnd(), L"OK", 16, PrimaryColors, 120, 32, 96, false);
    button->setLook(webinstaller::currentDialogLook().primaryButton);
    SendMessageW(button->hwnd(), WM_SETFOCUS, 0, 0);
    UpdateWindow(button->hwnd());
    uitest::pumpMessages();
    ASSERT_NE(button->bitmap, nullptr);
    // The top side of the rectangle lies 4 px down, from a quarter of the rounded end inwards.
    int ink = 0;
    int gaps = 0;
    for (int x = 10; x < 100; ++x) {
        const ArgbColor pixel = uitest::pixelAt(*button->bitmap, x, 4);
        ink += pixel == system(COLOR_BTNTEXT) ? 1 : 0;
        gaps += pixel == system(COLOR_BTNFACE) ? 1 : 0;
    }
    EXPECT_GT(ink, 30);
    EXPECT_GT(gaps, 30);
    button->DestroyWindow();
}

TEST_P(HighContrastTest, ProgressBarAndLabelTakeTheNewColours) {
    const DialogLook look = webinstaller::currentDialogLook();
    webinstaller::ProgressBar bar(host->hwnd(), RGB(100, 180, 250), RGB(143, 143, 143), 0, 100, 50, 200, 8, 2, 2, 10,
                                  10);
    bar.setColors(look.barFill, look.barTrack, look.barTrackOutline);
    UpdateWindow(bar.hwnd());
    uitest::pumpMessages();
    EXPECT_EQ(argbOf(uitest::windowPixel(bar.hwnd(), 50, 4)), system(COLOR_HIGHLIGHT)) << "fill";
    EXPECT_EQ(argbOf(uitest::windowPixel(bar.hwnd(), 150, 4)), system(COLOR_WINDOW)) << "track";
    EXPECT_EQ(argbOf(uitest::windowPixel(bar.hwnd(), 150, 0)), system(COLOR_WINDOWTEXT)) << "track outline";
    bar.DestroyWindow();

    webinstaller::Label label(host->hwnd(), L"Uninstall Talvo", 20, 10, 40, 300, 0xFFF9F9F9, 96, true);
    label.setTextColor(look.headingText);
    ASSERT_NE(label.bitmap, nullptr);
    const RECT whole{0, 0, label.width, label.height};
    EXPECT_TRUE(bitmapContains(*label.bitmap, whole, system(COLOR_WINDOWTEXT)));
    EXPECT_FALSE(bitmapContains(*label.bitmap, whole, 0xFFF9F9F9));
    label.DestroyWindow();
}

TEST_P(HighContrastTest, ArtworkIsDrawnInOneColourKeepingItsShape) {
    auto artwork = createArgbBitmap(4, 1);
    artwork->SetPixel(0, 0, Gdiplus::Color(0xFF3080F0));
    artwork->SetPixel(1, 0, Gdiplus::Color(0xFFC040A0));
    artwork->SetPixel(2, 0, Gdiplus::Color(0x00FFFFFF));
    artwork->SetPixel(3, 0, Gdiplus::Color(0xFF20C020));
    auto target = createArgbBitmap(4, 1);
    {
        Gdiplus::Graphics graphics(target.get());
        drawArtwork(graphics, artwork.get(), RECT{0, 0, 4, 1}, webinstaller::currentDialogLook().artworkColor);
    }
    const ArgbColor ink = system(COLOR_WINDOWTEXT);
    EXPECT_EQ(uitest::pixelAt(*target, 0, 0), ink);
    EXPECT_EQ(uitest::pixelAt(*target, 1, 0), ink);
    EXPECT_EQ(uitest::pixelAt(*target, 2, 0) >> 24, 0u) << "transparent stays transparent";
    EXPECT_EQ(uitest::pixelAt(*target, 3, 0), ink);
}

INSTANTIATE_TEST_SUITE_P(Themes, HighContrastTest,
                         ::testing::Values(&highcontrast::blackPalette, &highcontrast::whitePalette),
                         [](const auto& info) { return std::string(info.param->name); });

TEST(HighContrastOff, TheProgramsOwnLookStays) {
    uitest::ensureUiEnvironment();
    highcontrast::SystemColorsRestorer restorer;
    highcontrast::setSystemColors(highcontrast::whitePalette.colors);
    highcontrast::setHighContrast(false);
    const DialogLook look = webinstaller::currentDialogLook();
    EXPECT_EQ(look, webinstaller::standardDialogLook());
    EXPECT_FALSE(look.highContrast);
    EXPECT_EQ(look.background, 0xFF000000u);
    EXPECT_EQ(look.headingText, PrimaryColors.labelText);
    EXPECT_EQ(look.bodyText, SecondaryColors.labelText);
    EXPECT_EQ(look.primaryButton.colors, PrimaryColors);
    EXPECT_EQ(look.secondaryButton.colors, SecondaryColors);
    EXPECT_EQ(look.primaryButton.focusColor, focusOutlineColor);
    EXPECT_TRUE(look.drawGlow);
    EXPECT_FALSE(look.artworkColor.has_value());
}

}  // namespace
