#include "webinstaller/Link.h"

#include "UiTestSupport.h"
#include "logging/LogLevel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ember::RootLoggerLevel;
using webinstaller::Link;

class LinkTest : public uitest::ControlTest {
protected:
    std::unique_ptr<Link> makeLink(const wchar_t* target) {
        return std::make_unique<Link>(host->hwnd(), L"help page", target, 30, 40, 14);
    }

    static void send(Link& link, UINT message, WPARAM wParam = 0) { SendMessageW(link.hwnd(), message, wParam, 0); }
};

TEST_F(LinkTest, WindowEndsUpAsLargeAsItsMeasuredText) {
    auto link = makeLink(L"https://example.invalid/");
    UpdateWindow(link->hwnd());

    Gdiplus::Bitmap surface(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics measuring(&surface);
    const auto font = createUiFont(14, Gdiplus::FontStyleUnderline);
    const Gdiplus::RectF box = measureText(measuring, L"help page", *font, Gdiplus::StringFormat::GenericDefault());
    RECT client{};
    GetClientRect(link->hwnd(), &client);
    EXPECT_EQ(client.right, static_cast<int>(box.Width));
    EXPECT_EQ(client.bottom, static_cast<int>(box.Height));

    RECT placed{};
    GetWindowRect(link->hwnd(), &placed);
    MapWindowPoints(nullptr, host->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 40);
}

TEST_F(LinkTest, SpaceChangesNothingAndOpensNothing) {
    auto link = makeLink(L"C:\\does-not-exist\\nothing.txt");
    send(*link, WM_SETFOCUS);
    send(*link, WM_KEYDOWN, VK_SPACE);
    EXPECT_TRUE(link->isPressed());
    send(*link, WM_KEYUP, VK_SPACE);
    EXPECT_FALSE(link->isPressed());
    EXPECT_TRUE(uitest::loggedMessages(RootLoggerLevel::Error).empty());
}

TEST_F(LinkTest, MouseReleaseOpensTheTargetAndLogsAFailure) {
    auto link = makeLink(L"C:\\does-not-exist\\nothing.txt");
    send(*link, WM_LBUTTONDOWN);
    EXPECT_TRUE(link->isPressed());
    send(*link, WM_LBUTTONUP);
    EXPECT_FALSE(link->isPressed());
    EXPECT_EQ(uitest::loggedMessages(RootLoggerLevel::Error),
              std::vector<std::string>{"Failed to open the error wiki link!"});
}

TEST_F(LinkTest, LeavingRestoresTheArrowCursor) {
    auto link = makeLink(L"https://example.invalid/");
    send(*link, WM_MOUSEHOVER);
    EXPECT_TRUE(link->isHovered());
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    send(*link, WM_LBUTTONDOWN);
    send(*link, WM_MOUSELEAVE);
    EXPECT_FALSE(link->isHovered());
    EXPECT_FALSE(link->isPressed());
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(LinkTest, TabGivesTheFocusToTheParent) {
    auto link = makeLink(L"https://example.invalid/");
    SetFocus(link->hwnd());
    send(*link, WM_KEYDOWN, VK_TAB);
    send(*link, WM_KEYUP, VK_TAB);
    EXPECT_EQ(GetFocus(), host->hwnd());
}

}  // namespace
