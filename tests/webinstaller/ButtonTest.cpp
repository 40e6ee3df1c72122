/*
 * Drives real Button windows with window messages and checks what they paint, where they place
 * themselves, when they click and which keys reach their parent. The fixture creates each button
 * as a child of the host window and records its clicks and width reports in members that the tests
 * read afterwards. Looks are sampled from the button's bitmap, so a test paints first and samples
 * second. Press tests follow one order: press, something in between, release, then the click
 * count. The parameterised suites run the same steps over tables of colours, interruptions and
 * keys.
 */
#include "webinstaller/Button.h"

#include "UiTestSupport.h"
#include "logging/LogLevel.h"
#include "webinstaller/Composition.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using webinstaller::Button;

constexpr int buttonWidth = 120;
constexpr int buttonHeight = 32;

class ButtonTest : public uitest::ControlTest {
protected:
    // The callbacks write to the fixture's members through this, so the button must not outlive
    // the fixture. The caller gets the pointer and the fixture keeps no copy.
    std::shared_ptr<Button> makeButton(const ColorScheme& scheme) {
        auto button = std::make_shared<Button>(host->hwnd(), L"OK", 16, scheme, buttonWidth, buttonHeight, 96, false);
        button->setCallbacks([this] { ++clicks; }, [this](int newWidth) { reportedWidths.push_back(newWidth); });
        return button;
    }

    // Paints the button now, as the message loop would.
    static void paint(Button& button) {
        // UpdateWindow delivers WM_PAINT at once if some area is invalid; the pump then handles
        // whatever is still queued.
        UpdateWindow(button.hwnd());
        uitest::pumpMessages();
    }

    // SendMessageW returns after the button has handled the message, so state can be checked on
    // the next line. The default lParam of 0 means point (0, 0) for mouse messages, which counts
    // as inside the button for a click although that corner is painted transparent.
    static void send(Button& button, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        SendMessageW(button.hwnd(), message, wParam, lParam);
    }

    // Inside the left rounded end, left of the caption.
    static ArgbColor faceSample(Button& button) { return uitest::pixelAt(*button.bitmap, 6, buttonHeight / 2); }
    // Pixel (60, 0): the middle of the top row, where the shape is straight and an outline would
    // show.
    static ArgbColor topEdgeSample(Button& button) { return uitest::pixelAt(*button.bitmap, buttonWidth / 2, 0); }

    int clicks = 0;
    std::vector<int> reportedWidths;
};

// Drops the alpha byte, so that an edge pixel can be compared by colour alone: 0xFFE7E7E7 becomes
// 0x00E7E7E7.
constexpr ArgbColor rgbOf(ArgbColor color) { return color & 0x00FFFFFF; }

struct FaceCase {
    const char* name;
    const ColorScheme* scheme;
    UINT stateMessage;  // 0 for the plain look
    ArgbColor expectedFace;
};

// ButtonTest already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class ButtonFaces : public ButtonTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ButtonFaces, FaceFollowsState) {
    auto button = makeButton(*GetParam().scheme);
    if (GetParam().stateMessage != 0) {
        send(*button, GetParam().stateMessage);
    }
    paint(*button);
    ASSERT_NE(button->bitmap, nullptr);
    EXPECT_EQ(faceSample(*button), GetParam().expectedFace);
}

// The expected faces are written out instead of read from the schemes, so changing a scheme's face
// colour makes a row fail.
INSTANTIATE_TEST_SUITE_P(
    Looks, ButtonFaces,
    ::testing::Values(FaceCase{"PrimaryNormal", &PrimaryColors, 0, 0xFFF9F9F9},
                      FaceCase{"PrimaryHover", &PrimaryColors, WM_MOUSEHOVER, 0xFFE7E7E7},
                      FaceCase{"PrimaryPressed", &PrimaryColors, WM_LBUTTONDOWN, 0xFFDADADA},
                      FaceCase{"SecondaryNormal", &SecondaryColors, 0, 0xFF000000},
                      FaceCase{"SecondaryHover", &SecondaryColors, WM_MOUSEHOVER, 0xFF4B4B4B},
                      FaceCase{"SecondaryPressed", &SecondaryColors, WM_LBUTTONDOWN, 0xFF7C7C7C}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, PressedWinsOverHover) {
    auto button = makeButton(PrimaryColors);
    send(*button, WM_MOUSEHOVER);
    // The hover state stays set under the press, so both apply when the face is painted.
    send(*button, WM_LBUTTONDOWN);
    paint(*button);
    EXPECT_EQ(faceSample(*button), PrimaryColors.buttonFacePressed);
}

TEST_F(ButtonTest, FocusDrawsTheBlueOutline) {
    auto button = makeButton(SecondaryColors);
    // The border is switched on as well, so the focus outline has to take its place at the sampled
    // pixel.
    button->drawBorder = true;
    send(*button, WM_SETFOCUS);
    paint(*button);
    EXPECT_EQ(topEdgeSample(*button), focusOutlineColor);
}

TEST_F(ButtonTest, BorderDrawsTheSchemeOutlineWithoutFocus) {
    auto button = makeButton(SecondaryColors);
    button->drawBorder = true;
    paint(*button);
    EXPECT_EQ(rgbOf(topEdgeSample(*button)), rgbOf(SecondaryColors.buttonBorder));
}

TEST_F(ButtonTest, NoOutlineWithoutFocusOrBorder) {
    for (const ColorScheme* scheme : {&PrimaryColors, &SecondaryColors}) {
        auto button = makeButton(*scheme);
        paint(*button);
        // The top row may be left unpainted, which is why the face colour is required only when
        // alpha is not zero.
        const ArgbColor edge = topEdgeSample(*button);
        EXPECT_NE(rgbOf(edge), rgbOf(focusOutlineColor));
        EXPECT_NE(rgbOf(edge), rgbOf(SecondaryColors.buttonBorder));
        // Whatever covers the top edge is the face itself.
        if ((edge >> 24) != 0) {
            EXPECT_EQ(rgbOf(edge), rgbOf(scheme->buttonFace));
        }
    }
}

TEST_F(ButtonTest, PillShapeLeavesTheCornersTransparent) {
    auto button = makeButton(PrimaryColors);
    paint(*button);
    for (const POINT corner : {POINT{0, 0}, POINT{buttonWidth - 1, 0}, POINT{0, buttonHeight - 1},
                               POINT{buttonWidth - 1, buttonHeight - 1}}) {
        // The top byte is alpha, and 0 means nothing was painted there.
        EXPECT_EQ(uitest::pixelAt(*button->bitmap, corner.x, corner.y) >> 24, 0u) << corner.x << "," << corner.y;
    }
    // The straight part spans the whole height.
    EXPECT_EQ(uitest::pixelAt(*button->bitmap, buttonWidth / 2, buttonHeight / 2 + 12), PrimaryColors.buttonFace);
    // The ends are elliptical: the middle of the left edge is inside, its corner not.
    EXPECT_EQ(uitest::pixelAt(*button->bitmap, 1, buttonHeight / 2), PrimaryColors.buttonFace);
}

TEST_F(ButtonTest, AnchoredButtonPlacesItselfFromTheParentsEdges) {
    auto button = makeButton(PrimaryColors);
    button->anchorRight = true;
    button->anchorBottom = true;
    // The anchors are set after the window exists, so the position is read only after this paint.
    paint(*button);
    RECT client{};
    GetClientRect(host->hwnd(), &client);
    // The gap to the parent's edge is 20: in a client area 400 wide, x would be 400 - 20 - 120 =
    // 260.
    EXPECT_EQ(button->x, client.right - 20 - buttonWidth);
    EXPECT_EQ(button->y, client.bottom - 20 - buttonHeight);
    RECT placed{};
    GetWindowRect(button->hwnd(), &placed);
    // GetWindowRect gives screen coordinates, while x and y are relative to the parent. The count
    // of 2 converts the rectangle as its two corner points.
    MapWindowPoints(nullptr, host->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, button->x);
    EXPECT_EQ(placed.top, button->y);
    EXPECT_EQ(placed.right - placed.left, buttonWidth);
}

TEST_F(ButtonTest, NewAnchoredButtonShowsInTheParentsPaintWithoutFurtherInput) {
    // As in a dialog's first show: parent and button both wait for their first paint.
    auto button = makeButton(PrimaryColors);
    button->anchorRight = true;
    button->anchorBottom = true;
    // The parent draws the button as part of its own picture, so the button's look has to arrive
    // through the parent's paint.
    host->paintContent = [&button](Gdiplus::Graphics& graphics) { drawComposited(graphics, *button); };
    InvalidateRect(host->hwnd(), nullptr, TRUE);
    uitest::pumpMessages();

    // Reads the host window instead of the button's bitmap. It takes x and y anew at each call,
    // because anchoring changes them after construction.
    const auto faceOnScreen = [&] {
        return uitest::windowPixel(host->hwnd(), button->x + 6, button->y + buttonHeight / 2);
    };
    EXPECT_EQ(faceOnScreen(), RGB(0xF9, 0xF9, 0xF9));
    send(*button, WM_MOUSEHOVER);
    // The test does not invalidate the host here, so the hover message itself has to bring about
    // the repaint.
    uitest::pumpMessages();
    EXPECT_EQ(faceOnScreen(), RGB(0xE7, 0xE7, 0xE7));
}

TEST_F(ButtonTest, AutoWidthFollowsTheCaptionAndTellsTheDialog) {
    auto button = makeButton(PrimaryColors);
    button->autoWidth = true;
    paint(*button);
    // One paint gives exactly one report, so the dialog is not told the same width twice.
    ASSERT_EQ(reportedWidths.size(), 1u);
    EXPECT_EQ(button->width, reportedWidths.front());
    EXPECT_GT(button->width, 20);
    // The caption "OK" needs far less than the 120 given at construction, so a smaller width shows
    // that the button shrank to its text.
    EXPECT_LT(button->width, buttonWidth);
}

TEST_F(ButtonTest, MouseDownAndUpClick) {
    auto button = makeButton(PrimaryColors);
    send(*button, WM_LBUTTONDOWN);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(GetFocus(), button->hwnd());
    send(*button, WM_LBUTTONUP);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, EnterAndSpaceClickOnlyWhenPressed) {
    auto button = makeButton(PrimaryColors);
    for (const WPARAM key : {VK_RETURN, VK_SPACE}) {
        send(*button, WM_KEYUP, key);
        EXPECT_EQ(clicks, 0) << "release without press, key " << key;
    }
    for (const WPARAM key : {VK_RETURN, VK_SPACE}) {
        // Reset for each key, so that a click from Enter cannot stand in for a missing one from
        // Space.
        clicks = 0;
        send(*button, WM_KEYDOWN, key);
        EXPECT_TRUE(button->isPressed());
        send(*button, WM_KEYUP, key);
        EXPECT_EQ(clicks, 1) << "key " << key;
    }
}

TEST_F(ButtonTest, MouseLeaveClearsHoverAndPressed) {
    auto button = makeButton(PrimaryColors);
    send(*button, WM_MOUSEHOVER);
    send(*button, WM_LBUTTONDOWN);
    ASSERT_TRUE(button->isHovered());
    ASSERT_TRUE(button->isPressed());
    // Leaving clears the pressed look and any key press, but not the mouse press itself, which is
    // why the later button release still clicks.
    send(*button, WM_MOUSELEAVE);
    EXPECT_FALSE(button->isHovered());
    EXPECT_FALSE(button->isPressed());

    // Enter no longer clicks, but releasing the left button over the button still does.
    send(*button, WM_KEYUP, VK_RETURN);
    EXPECT_EQ(clicks, 0);
    send(*button, WM_LBUTTONUP);
    EXPECT_EQ(clicks, 1);
}

// A press belongs to the button it began on and ends with the release inside it; anything
// else that happens in between ends it without a click.
struct PressCase {
    // Used unchanged as the test name's suffix, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(Button&, HWND host)> between;  // after the press, before the release
    // In the button's client coordinates, as WM_LBUTTONUP carries them.
    POINT release;
    int expectedClicks;
};

constexpr POINT insideButton{10, 10};
// x is 128, eight past the right edge, at a height that is still within the button.
constexpr POINT besideButton{buttonWidth + 8, 10};

// x goes into the low word and y into the high word: (128, 10) gives 0x000A0080.
LPARAM pointParam(POINT point) { return MAKELPARAM(point.x, point.y); }

class ButtonPresses : public ButtonTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPresses, ClickOnlyWhenThePressEndsInsideTheButton) {
    auto button = makeButton(PrimaryColors);
    send(*button, WM_LBUTTONDOWN, MK_LBUTTON, pointParam(insideButton));
    // With the capture, Windows sends the button the moves and the release even when the pointer
    // is outside it.
    EXPECT_EQ(GetCapture(), button->hwnd()) << "the press captures the mouse";
    GetParam().between(*button, host->hwnd());
    send(*button, WM_LBUTTONUP, 0, pointParam(GetParam().release));
    EXPECT_EQ(clicks, GetParam().expectedClicks);
    EXPECT_FALSE(button->isPressed());
    // Compared with the button and not with null, because in one row the host holds the capture by
    // now.
    EXPECT_NE(GetCapture(), button->hwnd()) << "the capture is given back";
    // Frees a capture the host may have taken, so it does not carry over into the next test.
    ReleaseCapture();
}

// SetFocus and SetCapture make Windows notify the button that it lost the focus or the capture, so
// those rows end the press by the same route as in real use. Their release lies inside the button,
// so the 0 clicks come from the interruption and not from the position.
const PressCase pressCases[] = {
    {"ReleasedInside", [](Button&, HWND) {}, insideButton, 1},
    {"ReleasedBeside", [](Button&, HWND) {}, besideButton, 0},
    {"SlidOffAndBack",
     [](Button& button, HWND) {
         SendMessageW(button.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, pointParam(besideButton));
         EXPECT_FALSE(button.isPressed()) << "drawn raised while the pointer is away";
         SendMessageW(button.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, pointParam(insideButton));
         EXPECT_TRUE(button.isPressed());
     },
     insideButton, 1},
    {"CancelModeInBetween", [](Button& button, HWND) { SendMessageW(button.hwnd(), WM_CANCELMODE, 0, 0); },
     insideButton, 0},
    {"FocusLostInBetween", [](Button&, HWND host) { SetFocus(host); }, insideButton, 0},
    {"CaptureTakenInBetween", [](Button&, HWND host) { SetCapture(host); }, insideButton, 0},
};

INSTANTIATE_TEST_SUITE_P(Mouse, ButtonPresses, ::testing::ValuesIn(pressCases),
                         [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, ReleaseWithoutAPressHereDoesNothing) {
    // As when the press began on another button or on empty dialog space.
    auto button = makeButton(PrimaryColors);
    send(*button, WM_LBUTTONUP, 0, pointParam(insideButton));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, LosingTheFocusEndsAKeyPress) {
    auto button = makeButton(PrimaryColors);
    // The button must hold the focus first, or moving it to the host would send the button no loss
    // message.
    SetFocus(button->hwnd());
    send(*button, WM_KEYDOWN, VK_SPACE);
    ASSERT_TRUE(button->isPressed());
    SetFocus(host->hwnd());
    EXPECT_FALSE(button->isPressed()) << "no longer drawn pressed";
    send(*button, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TabGivesTheFocusToTheParent) {
    auto button = makeButton(PrimaryColors);
    SetFocus(button->hwnd());
    ASSERT_TRUE(button->isFocused());
    // The host may have had the focus before, so only the increase is checked.
    const int parentFocusBefore = host->focusCount;
    send(*button, WM_KEYDOWN, VK_TAB);
    send(*button, WM_KEYUP, VK_TAB);
    EXPECT_EQ(GetFocus(), host->hwnd());
    EXPECT_EQ(host->focusCount, parentFocusBefore + 1);
    EXPECT_FALSE(button->isFocused());
}

TEST_F(ButtonTest, ShiftAndEscapeAreForwardedToTheParent) {
    auto button = makeButton(PrimaryColors);
    send(*button, WM_KEYDOWN, VK_SHIFT);
    send(*button, WM_KEYUP, VK_SHIFT);
    send(*button, WM_KEYDOWN, VK_ESCAPE);
    send(*button, WM_KEYUP, VK_ESCAPE);
    send(*button, WM_KEYDOWN, 'A');
    send(*button, WM_KEYUP, 'A');
    // Forwarded keys may still be waiting in the queue, so it is emptied before the host's lists
    // are read.
    uitest::pumpMessages();
    // Shift is forwarded on press and release, Escape on release only, and a plain letter not at
    // all.
    EXPECT_EQ(host->keysDown, std::vector<WPARAM>{VK_SHIFT});
    EXPECT_EQ(host->keysUp, (std::vector<WPARAM>{VK_SHIFT, VK_ESCAPE}));
    EXPECT_EQ(clicks, 0);
}

// A release whose press the button never received (the focus came back with Alt+Tab, or the
// press went to another control) neither moves the focus, nor is forwarded, nor clicks.
class ButtonLoneRelease : public ButtonTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(ButtonLoneRelease, DoesNothing) {
    auto button = makeButton(PrimaryColors);
    SetFocus(button->hwnd());
    const int parentFocusBefore = host->focusCount;
    send(*button, WM_KEYUP, GetParam());
    uitest::pumpMessages();
    EXPECT_EQ(GetFocus(), button->hwnd());
    EXPECT_EQ(host->focusCount, parentFocusBefore);
    EXPECT_TRUE(host->keysUp.empty());
    EXPECT_EQ(clicks, 0);

    // Nor does a press that went elsewhere before the focus came here.
    send(*button, WM_KEYDOWN, GetParam());
    // Losing the focus makes the button forget the key press, so the release after its return
    // counts as a lone one. The host's focus count is not compared again, since this line may
    // raise it.
    SetFocus(host->hwnd());
    SetFocus(button->hwnd());
    send(*button, WM_KEYUP, GetParam());
    uitest::pumpMessages();
    EXPECT_EQ(GetFocus(), button->hwnd());
    EXPECT_TRUE(host->keysUp.empty());
    EXPECT_EQ(clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonLoneRelease, ::testing::Values(VK_TAB, VK_ESCAPE, VK_RETURN, VK_SPACE));

TEST_F(ButtonTest, ButtonWantsEveryKey) {
    auto button = makeButton(PrimaryColors);
    // With this answer a dialog's keyboard handling leaves Tab, Enter and Escape to the button,
    // whose own handlers the key tests rely on. The comparison is exact, so an additional flag
    // would fail it.
    EXPECT_EQ(SendMessageW(button->hwnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(ButtonTest, ClickBeforeCallbacksAreSetDoesNothing) {
    // Built by hand because makeButton would set the callbacks. The press still has to end
    // normally with nobody to tell.
    auto button = std::make_shared<Button>(host->hwnd(), L"OK", 16, PrimaryColors, 70, 32, 96, false);
    send(*button, WM_LBUTTONDOWN);
    send(*button, WM_LBUTTONUP);
    EXPECT_FALSE(button->isPressed());
}

}  // namespace
