/*
 * Checks centerWindow on real windows. A test creates an owner where the case has one, then a
 * window that belongs to it, calls centerWindow on that window and reads back its rectangle.
 * Positions are compared relative to the work area, so the results hold wherever that area starts
 * on the screen. The table-driven test varies the owner's state and position, and the last test
 * covers the corner the table leaves out.
 */
#include "dialogs/WindowPlacement.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using dialogtest::heightOf;
using dialogtest::widthOf;

enum class OwnerState { None, Visible, Hidden, Minimized };

struct PlacementCase {
    const char* name;
    OwnerState ownerState;
    // The owner's rectangle, relative to the work area's top left corner.
    RECT ownerInWorkArea;
    SIZE window;
    // Where the window must end up, relative to the work area; empty: centred in the work area.
    std::optional<POINT> expectedInWorkArea;
};

void PrintTo(const PlacementCase& placement, std::ostream* out) { *out << placement.name; }

class PlainWindow {
public:
    // WS_POPUP gives a top-level window without caption or border, so the rectangle is the whole
    // window and the HWND argument is its owner, not a parent.
    PlainWindow(const RECT& rect, HWND owner, DWORD style)
        : handle(CreateWindowExW(0, L"STATIC", L"", WS_POPUP | style, rect.left, rect.top, widthOf(rect),
                                 heightOf(rect), owner, nullptr, nullptr, nullptr)) {}
    ~PlainWindow() { DestroyWindow(handle); }
    HWND handle;
};

RECT workArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Moves both corners by the top left corner of by, which keeps the size. With a work area starting
// at (0, 40), {100, 100, 600, 500} becomes {100, 140, 600, 540}.
RECT offset(const RECT& rect, const RECT& by) {
    return RECT{rect.left + by.left, rect.top + by.top, rect.right + by.left, rect.bottom + by.top};
}

// VisibleOwner has its centre at (350, 300), so a 200 x 100 window goes to (350 - 100, 300 - 50) =
// (250, 250). OwnerAtTheTopLeftEdge has its centre at (-30, -30), which would put a 300 x 200
// window at (-180, -130); it is held at (0, 0) instead.
const PlacementCase placementCases[] = {
    {"NoOwner", OwnerState::None, {}, {300, 200}, std::nullopt},
    {"VisibleOwner", OwnerState::Visible, {100, 100, 600, 500}, {200, 100}, POINT{250, 250}},
    {"HiddenOwner", OwnerState::Hidden, {100, 100, 600, 500}, {200, 100}, std::nullopt},
    {"MinimizedOwner", OwnerState::Minimized, {100, 100, 600, 500}, {200, 100}, std::nullopt},
    {"OwnerAtTheTopLeftEdge", OwnerState::Visible, {-80, -80, 20, 20}, {300, 200}, POINT{0, 0}},
};

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, CentresOverAShownOwnerElseOnTheWorkAreaAndStaysInside) {
    const PlacementCase& placement = GetParam();
    const RECT area = workArea();

    // Declared before the window so that it is destroyed after it: destroying an owner also
    // destroys the windows it owns.
    std::optional<PlainWindow> owner;
    if (placement.ownerState != OwnerState::None) {
        // Built in place, because the destructor of a temporary PlainWindow would destroy the
        // window again.
        owner.emplace(offset(placement.ownerInWorkArea, area), nullptr,
                      placement.ownerState == OwnerState::Hidden ? 0 : WS_VISIBLE);
        if (placement.ownerState == OwnerState::Minimized) {
            // A minimized window still counts as visible to Windows, so this state needs its own
            // case beside Hidden.
            ShowWindow(owner->handle, SW_MINIMIZE);
            ASSERT_TRUE(IsIconic(owner->handle));
        }
    }
    PlainWindow window(RECT{0, 0, placement.window.cx, placement.window.cy}, owner ? owner->handle : nullptr, 0);

    centerWindow(window.handle);

    const RECT placed = dialogtest::windowRect(window.handle);
    const POINT expected = placement.expectedInWorkArea.value_or(
        POINT{(widthOf(area) - placement.window.cx) / 2, (heightOf(area) - placement.window.cy) / 2});
    EXPECT_EQ(placed.left - area.left, expected.x);
    EXPECT_EQ(placed.top - area.top, expected.y);
    EXPECT_EQ(widthOf(placed), placement.window.cx);
}

INSTANTIATE_TEST_SUITE_P(Owners, WindowPlacement, ::testing::ValuesIn(placementCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(WindowPlacementAtTheBottomRight, KeepsTheWindowInsideTheWorkArea) {
    const RECT area = workArea();
    // The owner's centre is exactly the work area's bottom right corner. A centred 300 x 200
    // window would stick out by 150 and 100, so it must be pushed back until its edges meet the
    // area's.
    const PlainWindow owner(RECT{area.right - 50, area.bottom - 50, area.right + 50, area.bottom + 50}, nullptr,
                            WS_VISIBLE);
    const PlainWindow window(RECT{0, 0, 300, 200}, owner.handle, 0);

    centerWindow(window.handle);

    const RECT placed = dialogtest::windowRect(window.handle);
    EXPECT_EQ(placed.right, area.right);
    EXPECT_EQ(placed.bottom, area.bottom);
}

}  // namespace
